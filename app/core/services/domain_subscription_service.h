#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "core/json/json.h"

class ApiClient;

// The restaurant's custom web domain record.
struct DomainStatus {
    QString domain;
    QString status;
    bool isActive = false;

    // Throws JsonTypeError when the object breaks the reading rules.
    static DomainStatus fromJson(const Json& object);
    bool operator==(const DomainStatus&) const = default;
};

class DomainSubscriptionService {
public:
    explicit DomainSubscriptionService(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    // A failed read gives no status; when `failure` is given it then receives what went
    // wrong, except for a 404, which is a restaurant without a domain record.
    QCoro::Task<std::optional<DomainStatus>> getStatus(std::optional<QString>* failure = nullptr);
    // A failure gives no status; when `failure` is given it also receives the failure, so
    // that a screen can say why (a refused domain) or reload after an uncertain outcome. The
    // caller keeps `failure` alive until the task ends.
    QCoro::Task<std::optional<DomainStatus>> requestDomain(QString domain,
                                                           std::exception_ptr* failure = nullptr);
    // Unlike the two above, a failed call reaches the caller. A 2xx answer with "success"
    // false gives no status; when `refusal` is given it then receives the answer's
    // "message" (empty when the answer has none), so a caller can tell a refused change
    // from an answer without a record. The caller keeps `refusal` alive until the task ends.
    QCoro::Task<std::optional<DomainStatus>> updateDomain(
        QString domain, std::optional<QString>* refusal = nullptr);

private:
    std::shared_ptr<ApiClient> m_api;
};
