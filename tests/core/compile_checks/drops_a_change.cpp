// Read by dropped_changes.sh, which must find it: a change awaited and its outcome dropped.
#include "core/network/api_client.h"

QCoro::Task<void> forget(std::shared_ptr<ApiClient> api) {
    co_await api->post(QStringLiteral("/tables"));
}
