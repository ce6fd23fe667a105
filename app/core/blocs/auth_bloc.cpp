/*
 * Turns sign-up, sign-in check, sign-out and login events into the states that listeners see.
 * Apart from login, which is answered at once, a handler starts a free coroutine with shared
 * copies of what it needs, the alive flag and a report callback. The coroutine waits for the
 * backend and hands its result to the callback, which calls emitState only while the bloc still
 * exists. Sign-up failures pass through the parsing functions at the end, which reduce each to one
 * text to show.
 */
#include "core/blocs/auth_bloc.h"

#include <QCoroTask>

#include <optional>

#include "core/network/api_client.h"
#include "core/repositories/repositories.h"
#include "l10n/fixed_turkish.h"

namespace {
// Fallback texts: a 422 answer whose body can be read may show the backend's own words instead.
const QString kInvalidInput = FIXED_TURKISH("Girilen bilgiler hatalı");
const QString kWrongCredentials = FIXED_TURKISH("Telefon veya şifre hatalı");
const QString kGeneral = FIXED_TURKISH("Bir hata oluştu. Lütfen tekrar deneyin.");

QString describedError(const QString& description);
}  // namespace

AuthBloc::AuthBloc(std::shared_ptr<ApiClient> apiClient,
                   std::shared_ptr<AuthRepository> authRepository)
    : Bloc(AuthInitial{}),
      m_apiClient(std::move(apiClient)),
      m_authRepository(std::move(authRepository)) {}

void AuthBloc::onEvent(AuthEvent event) {
    std::visit(
        [this](auto&& e) {
            using E = std::decay_t<decltype(e)>;
            // The final else receives AuthLoginRequested, and would also take an event type added
            // to the variant without a branch here.
            if constexpr (std::is_same_v<E, AuthRegisterRequested>)
                onRegister(e);
            else if constexpr (std::is_same_v<E, AuthCheckRequested>)
                onCheck();
            else if constexpr (std::is_same_v<E, AuthLogoutRequested>)
                onLogout();
            else
                onLogin();
        },
        event);
}

// Parameters are held by value, so the client and repository stay alive across the waits even if
// the bloc is destroyed meanwhile. The bloc pointer itself is not dereferenced.
static QCoro::Task<void> runRegister(AuthBloc* bloc, std::shared_ptr<bool> alive,
                                     std::shared_ptr<ApiClient> api,
                                     std::shared_ptr<AuthRepository> repo, AuthRegisterRequested e,
                                     std::function<void(AuthState)> report) {
    report(AuthLoading{});
    QCoro::Task<ChangeOutcome> sending =
        repo->register_(e.name, e.phone, e.password, e.password, e.restaurantName);
    const ChangeOutcome outcome = co_await std::move(sending);
    // A sign-up whose answer was lost is told as a failure: sent again, it makes no second
    // account, as the phone is then refused as taken.
    QString refused;
    // Empty after the refusal and uncertain arms, which leave their text in refused. A refusal may
    // carry a status to judge by; an uncertain outcome is judged by its description.
    const std::optional<Json> registered =
        outcome.match([](const ApiResponse& answer) { return std::optional<Json>(answer.data); },
                      [&refused](const auto& refusal) {
                          refused = AuthBloc::_parseError(refusal);
                          return std::optional<Json>();
                      },
                      [&refused](const auto& uncertain) {
                          refused = describedError(uncertain.description());
                          return std::optional<Json>();
                      });
    if (!registered) {
        if (*alive) report(AuthError{refused});
        co_return;
    }
    // Failures in the block below, such as a missing token, a failed setToken or an unreadable
    // user, are kept here and end in one AuthError after it.
    std::exception_ptr failure;
    try {
        const Json& answer = *registered;
        const Json* token = json::member(answer, "token");
        if (!token || !token->is_string())
            throw JsonTypeError("type error: \"token\" is not a text");
        const QString tokenText = json::toQString(token->get_ref<const std::string&>());
        // Awaited before AuthAuthenticated is reported, so listeners reacting to that state run
        // after the token has been set.
        co_await api->setToken(tokenText);
        const Json* user = json::member(answer, "user");
        if (!user) throw JsonTypeError("type error: \"user\" is missing");
        UserModel model = UserModel::fromJson(*user);
        if (*alive) report(AuthAuthenticated{std::move(model)});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (*alive) report(AuthError{AuthBloc::_parseError(failure)});
    Q_UNUSED(bloc);
}

void AuthBloc::onRegister(AuthRegisterRequested event) {
    runRegister(this, aliveToken(), m_apiClient, m_authRepository, std::move(event),
                [this, alive = aliveToken()](AuthState s) {
                    if (*alive) emitState(std::move(s));
                });
}

// An empty result from getMe becomes AuthUnauthenticated, not AuthError, so it carries no message.
static QCoro::Task<void> runCheck(std::shared_ptr<bool> alive, std::shared_ptr<AuthRepository> repo,
                                  std::function<void(AuthState)> report) {
    report(AuthLoading{});
    std::optional<UserModel> user = co_await repo->getMe();
    if (!*alive) co_return;
    if (user)
        report(AuthAuthenticated{*user});
    else
        report(AuthUnauthenticated{});
}

void AuthBloc::onCheck() {
    runCheck(aliveToken(), m_authRepository, [this, alive = aliveToken()](AuthState s) {
        if (*alive) emitState(std::move(s));
    });
}

static QCoro::Task<void> runLogout(std::shared_ptr<bool> alive, std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<AuthRepository> repo,
                                   std::function<void(AuthState)> report) {
    // The request goes first, before clearToken takes the token away from the client.
    const ChangeOutcome outcome = co_await repo->logout();
    // The sign-in is forgotten on this device whatever became of the request: a token the
    // backend still holds is of no use without the device that kept it.
    outcome.match([](const ApiResponse&) {}, [](const auto&) {}, [](const auto&) {});
    try {
        co_await api->clearToken();
    } catch (...) {
    }
    if (*alive) report(AuthUnauthenticated{});
}

void AuthBloc::onLogout() {
    runLogout(aliveToken(), m_apiClient, m_authRepository,
              [this, alive = aliveToken()](AuthState s) {
                  if (*alive) emitState(std::move(s));
              });
}

void AuthBloc::onLogin() {
    // Staff sign in on the phone sign-in screen; this event has no backend road of its own.
    emitState(AuthLoading{});
    // emitState drops a state equal to the current one. With AuthLoading in between, a second
    // login event reports this same error again.
    emitState(AuthError{kGeneral});
}

namespace {

// A refusal that carries the backend's answer is judged by its status code alone: its
// description holds the backend's own message, whose digits say nothing about it.
QString answeredError(const ApiResponse& response) {
    try {
        // For a body such as {"errors": {"phone": ["taken"]}} the first entry of the first field,
        // "taken", is shown. When that field is not a filled list, the search moves on to
        // "message", then to kInvalidInput.
        if (response.statusCode == 422) {
            const Json& body = response.data;
            if (body.is_object()) {
                auto errors = body.find("errors");
                if (errors != body.end() && !errors->is_null()) {
                    // Leaves the try block, so an "errors" value of another type or without fields
                    // gives kInvalidInput and "message" is not read.
                    if (!errors->is_object() || errors->empty()) throw std::runtime_error("errors");
                    const Json& first = errors->begin().value();
                    if (first.is_array() && !first.empty()) return json::display(first.front());
                }
                auto message = body.find("message");
                if (message != body.end() && !message->is_null()) return json::display(*message);
            }
            return kInvalidInput;
        }
    } catch (const std::exception&) {
        // fall through to the status rules
    }
    // Reached with a 422 only when reading its body threw.
    if (response.statusCode == 422) return kInvalidInput;
    if (response.statusCode == 401) return kWrongCredentials;
    return kGeneral;
}

// A failure without an answer, by its words.
QString describedError(const QString& description) {
    // A plain substring search, in this order: "status 401" gives kWrongCredentials, while a text
    // holding both numbers gives kInvalidInput.
    if (description.contains(QLatin1String("422"))) return kInvalidInput;
    if (description.contains(QLatin1String("401"))) return kWrongCredentials;
    return kGeneral;
}

}  // namespace

// Needs a non-null pointer, since rethrowing a null one is undefined. Rethrowing lets the catch
// clauses sort the failure by type: an ApiException with an answer goes by its status, other
// standard exceptions by their words, and the rest get kGeneral.
QString AuthBloc::_parseError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        if (const auto& response = e.response()) return answeredError(*response);
        return describedError(e.description());
    } catch (const std::exception& e) {
        return describedError(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return kGeneral;
}

QString AuthBloc::_parseError(const ChangeOutcome::Refusal& refusal) {
    if (const auto& answered = refusal.refusal()) return answeredError(*answered);
    return describedError(refusal.description());
}
