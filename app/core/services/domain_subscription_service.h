#pragma once

#include <QCoroTask>

#include <QString>
#include "core/network/change_outcome.h"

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
    // How a request for a domain, or a change of it, ended; its done handler is given the
    // record its answer holds (none when the answer holds no record). A 2xx answer with
    // "success" false is a refusal with the answer's "message" (empty without one); an
    // answer whose record cannot be read leaves the change uncertain. Failures are logged.
    using Change = ChangeRead<std::optional<DomainStatus>>;
    QCoro::Task<Change> requestDomain(QString domain);
    QCoro::Task<Change> updateDomain(QString domain);

private:
    std::shared_ptr<ApiClient> m_api;
};
