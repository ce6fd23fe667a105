#include "core/services/stored_sign_in.h"

#include "core/network/api_client.h"
#include "core/storage/secure_storage.h"

QCoro::Task<void> forgetStoredSignIn(std::shared_ptr<ApiClient> api) {
    try {
        co_await api->clearToken();
    } catch (...) {
    }
    const SecureStorage storage;
    try {
        co_await storage.delete_(QStringLiteral("user_role"));
    } catch (...) {
    }
    try {
        co_await storage.delete_(QStringLiteral("user_data"));
    } catch (...) {
    }
}
