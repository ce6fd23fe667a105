/*
 * Defines the events the sign-in component accepts, the states it reports and the component
 * itself. An event passed to add() reaches onEvent, which picks one private handler; the handler's
 * results come back to listeners as AuthState values. The defaulted comparisons of the states
 * matter to that path, because Bloc compares each new state with the current one and reports only
 * a difference.
 */
#pragma once

#include "core/network/change_outcome.h"

#include <QString>

#include <exception>
#include <memory>
#include <variant>

#include "core/blocs/bloc.h"
#include "core/models/user_model.h"

// Declarations are enough here, as the class holds these two only through shared_ptr.
class ApiClient;
class AuthRepository;

struct AuthCheckRequested {
    bool operator==(const AuthCheckRequested&) const = default;
};
struct AuthLoginRequested {
    QString phone;
    QString password;
    bool operator==(const AuthLoginRequested&) const = default;
};
struct AuthRegisterRequested {
    QString name;
    QString phone;
    // Entered once; the sign-up passes this value for both password arguments of the repository
    // call.
    QString password;
    QString restaurantName;
    bool operator==(const AuthRegisterRequested&) const = default;
};
struct AuthLogoutRequested {
    bool operator==(const AuthLogoutRequested&) const = default;
};
using AuthEvent = std::variant<AuthCheckRequested, AuthLoginRequested, AuthRegisterRequested,
                               AuthLogoutRequested>;

struct AuthInitial {
    bool operator==(const AuthInitial&) const = default;
};
struct AuthLoading {
    bool operator==(const AuthLoading&) const = default;
};
struct AuthAuthenticated {
    // Part of the comparison, so signing in again with an equal user right after this state
    // reports nothing.
    UserModel user;
    bool operator==(const AuthAuthenticated&) const = default;
};
struct AuthUnauthenticated {
    bool operator==(const AuthUnauthenticated&) const = default;
};
struct AuthError {
    QString message;
    bool operator==(const AuthError&) const = default;
};
using AuthState =
    std::variant<AuthInitial, AuthLoading, AuthAuthenticated, AuthUnauthenticated, AuthError>;

class AuthBloc : public Bloc<AuthEvent, AuthState> {
public:
    AuthBloc(std::shared_ptr<ApiClient> apiClient, std::shared_ptr<AuthRepository> authRepository);

    // The fixed Turkish text shown for a failed sign-up.
    static QString _parseError(std::exception_ptr failure);
    // The same for a sign-up that was refused.
    static QString _parseError(const ChangeOutcome::Refusal& refusal);

protected:
    void onEvent(AuthEvent event) override;

private:
    void onRegister(AuthRegisterRequested event);
    void onCheck();
    void onLogout();
    void onLogin();

    // Handlers copy these pointers into their coroutines, which may outlive the bloc.
    std::shared_ptr<ApiClient> m_apiClient;
    std::shared_ptr<AuthRepository> m_authRepository;
};
