#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/models/user_model.h"
#include "core/network/change_outcome.h"

class ApiClient;

class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    // POST /register; done with the whole answer body (an object, else uncertain).
    QCoro::Task<ChangeOutcome> register_(QString name, QString phone, QString password,
                                         QString passwordConfirmation, QString restaurantName);
    // GET /me; nullopt when anything fails.
    QCoro::Task<std::optional<UserModel>> getMe();
    // POST /logout: how it ended; the caller forgets the stored sign-in whatever the end.
    QCoro::Task<ChangeOutcome> logout();

private:
    std::shared_ptr<ApiClient> m_api;
};

class MenuRepository {
public:
    explicit MenuRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<Json> getMenu(QString qrCode);
    // Posts {"items", "notes": null}: done once the answer holds an "order" object (else
    // uncertain: the order may be in the kitchen).
    QCoro::Task<ChangeOutcome> createOrder(QString qrCode, Json items);

private:
    std::shared_ptr<ApiClient> m_api;
};

// Named by the design and registered in the service locator; they offer no operations of
// their own and nothing looks them up yet.
class RestaurantRepository {};
class CategoryRepository {};
class ProductRepository {};
class TableRepository {};
class OrderRepository {};
class TemplateRepository {};
class UserRepository {};
class AuthService {};
