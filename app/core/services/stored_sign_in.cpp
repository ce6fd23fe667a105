#include "core/services/stored_sign_in.h"

#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/storage/secure_storage.h"

namespace {

void noteFailure(const std::exception_ptr& failure) {
    debugPrint(QStringLiteral("⚠️ Could not forget the sign-in: ") + describeFailure(failure));
}

}  // namespace

QCoro::Task<void> forgetStoredSignIn(std::shared_ptr<ApiClient> api) {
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
