/*
 * Sends account and guest menu requests through the ApiClient each repository was given, and
 * checks the shape of most answers before passing them on. Sign-up and ordering run a checking
 * lambda through ChangeOutcome::read(), so a misshapen answer ends in the outcome. The menu read
 * throws to whoever awaits it, while the profile read turns its failures into an empty optional.
 */
#include "core/repositories/repositories.h"

#include "core/constants/constants.h"
#include "core/network/api_client.h"

QCoro::Task<ChangeOutcome> AuthRepository::register_(QString name, QString phone, QString password,
                                                     QString passwordConfirmation,
                                                     QString restaurantName) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["phone"] = phone.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = passwordConfirmation.toStdString();
    body["restaurant_name"] = restaurantName.toStdString();
    const QString path = QStringLiteral("/register");
    ChangeOutcome outcome = co_await m_api->post(path, body);
    co_return std::move(outcome).read([](const Json& data) {
        if (!data.is_object())
            throw JsonTypeError("type error: the sign-up answer is not an object");
    });
}

QCoro::Task<std::optional<UserModel>> AuthRepository::getMe() {
    try {
        const ApiResponse response = co_await m_api->get(QStringLiteral("/me"));
        // An answer without a "user" object counts as no user and does not throw.
        const Json* user = json::member(response.data, "user");
        if (!user || !user->is_object()) co_return std::nullopt;
        co_return UserModel::fromJson(*user);
    } catch (const std::exception&) {
        // Request errors and unreadable user records both end here, so the caller cannot tell a
        // failed request from an answer without a user.
        co_return std::nullopt;
    }
}

QCoro::Task<ChangeOutcome> AuthRepository::logout() {
    const QString path = QStringLiteral("/logout");
    co_return co_await m_api->post(path);
}

QCoro::Task<Json> MenuRepository::getMenu(QString qrCode) {
    const QString path = ApiConstants::menu(qrCode);
    const ApiResponse response = co_await m_api->get(path);
    // The JSON is handed on raw, so this is the one check made here: callers may rely on an
    // object, but not on its keys.
    if (!response.data.is_object())
        throw JsonTypeError("type error: the menu answer is not an object");
    co_return response.data;
}

QCoro::Task<ChangeOutcome> MenuRepository::createOrder(QString qrCode, Json items) {
    Json body = Json::object();
    // The items go out as the caller built them; their shape is not checked here.
    body["items"] = std::move(items);
    body["notes"] = nullptr;
    const QString path = ApiConstants::menuOrder(qrCode);
    ChangeOutcome outcome = co_await m_api->post(path, body);
    co_return std::move(outcome).read([](const Json& data) {
        const Json* order = json::member(data, "order");
        if (!order || !order->is_object())
            throw JsonTypeError("type error: the answer has no \"order\" object");
    });
}
