#pragma once

#include "core/network/api_client.h"

// The client's changes before they become outcomes: their answer, or the ApiException whose
// kind the client's tests check (a connect time-out against an uncertain end, say).
class ApiClientProbe {
public:
    explicit ApiClientProbe(ApiClient& client) : m_client(client) {}

    QCoro::Task<ApiResponse> rawPost(QString path) { return m_client.rawPost(std::move(path)); }
    QCoro::Task<ApiResponse> rawPost(QString path, Json data) {
        return m_client.rawPost(std::move(path), std::move(data));
    }
    QCoro::Task<ApiResponse> rawPost(QString path, FormData data) {
        return m_client.rawPost(std::move(path), std::move(data));
    }
    QCoro::Task<ApiResponse> rawPut(QString path, Json data) {
        return m_client.rawPut(std::move(path), std::move(data));
    }
    QCoro::Task<ApiResponse> rawDelete(QString path) { return m_client.rawDelete(std::move(path)); }

private:
    ApiClient& m_client;
};
