/*
 * Wraps a request so that its exception is returned as data, not thrown.
 */
#include "core/network/settled_request.h"

QCoro::Task<Settled> settle(QCoro::Task<ApiResponse> request) {
    Settled result;
    try {
        result.response = co_await request;
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}
