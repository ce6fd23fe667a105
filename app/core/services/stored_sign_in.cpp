/*
 * Ends the sign-in kept on this device, either because the user signs out or because the backend
 * answered 401. Signing out waits for the deletions and then shows the sign-in screen; a refusal
 * first checks that the refused token is still the stored one, then starts the deletions and ends
 * the session at once. The screen changes go through two replaceable callbacks, which do nothing
 * until they are installed.
 */
#include "core/services/stored_sign_in.h"

#include "core/network/api_client.h"
#include "core/services/closings_in_flight.h"
#include "core/services/debug_log.h"
#include "core/storage/secure_storage.h"

namespace {

void noteFailure(const std::exception_ptr& failure) {
    debugPrint(QStringLiteral("⚠️ Could not forget the sign-in: ") + describeFailure(failure));
}

}  // namespace

QCoro::Task<void> forgetStoredSignIn(std::shared_ptr<ApiClient> api) {
    // A bill closing still out reports its receipt's number with this sign-in.
    co_await ClosingsInFlight::untilEnded(ClosingsInFlight::Waiter::signOut);
    // Each step has its own try block, so a failure is logged and the next deletion still runs.
    try {
        co_await api->clearToken();
    } catch (...) {
        noteFailure(std::current_exception());
    }
    const SecureStorage storage;
    try {
        co_await storage.delete_(QStringLiteral("user_role"));
    } catch (...) {
        noteFailure(std::current_exception());
    }
    try {
        co_await storage.delete_(QStringLiteral("user_data"));
    } catch (...) {
        noteFailure(std::current_exception());
    }
}

namespace {

std::function<void()>& signInScreenShower() {
    // Made on first use: the route table installs it while the libraries are loading.
    static std::function<void()> show;
    return show;
}

}  // namespace

void setSignInScreenShower(std::function<void()> show) {
    signInScreenShower() = std::move(show);
}

void showSignInScreen() {
    if (const std::function<void()>& show = signInScreenShower()) show();
}

namespace {

std::function<void()>& refusedSignInHandler() {
    static std::function<void()> handle;
    return handle;
}

}  // namespace

void setRefusedSignInHandler(std::function<void()> handle) {
    refusedSignInHandler() = std::move(handle);
}

void endRefusedSignIn() {
    if (const std::function<void()>& handle = refusedSignInHandler()) handle();
}

namespace {

// Takes the storage by value because this coroutine can outlive the caller's local object.
QCoro::Task<void> forgetRefusedSignIn(SecureStorage storage) {
    // Not awaited by the refused call: the deletions run on while the caller reports the 401.
    try {
        co_await storage.delete_(QStringLiteral("auth_token"));
        co_await storage.delete_(QStringLiteral("user_data"));
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("⚠️ Could not forget the sign-in after a 401: ") +
                   QString::fromUtf8(e.what()));
    }
}

}  // namespace

QCoro::Task<bool> endSignInRefused(QString sentToken) {
    const SecureStorage storage;
    // Starts as the sent token, so a failed read leaves the two equal and the sign-in is ended.
    // With "A" sent and "B" stored, or nothing stored, the comparison below differs and the result
    // is false.
    std::optional<QString> stored = sentToken;
    try {
        stored = co_await storage.read(QStringLiteral("auth_token"));
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("⚠️ The stored sign-in could not be read after a 401: ") +
                   QString::fromUtf8(e.what()));
    }
    if (stored != sentToken) co_return false;
    forgetRefusedSignIn(storage);
    endRefusedSignIn();
    co_return true;
}

QCoro::Task<void> signOut(std::shared_ptr<ApiClient> api) {
    co_await forgetStoredSignIn(std::move(api));
    showSignInScreen();
}
