#include "core/services/domain_subscription_service.h"

#include <QDateTime>

#include "core/models/user_model.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"

namespace {

std::optional<DomainStatus> readEnvelope(const Json& body) {
    if (!body.is_object()) throw JsonTypeError("type error: the answer is not an object");
    auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || !success->get<bool>())
        return std::nullopt;
    auto data = body.find("data");
    if (data == body.end() || data->is_null()) return std::nullopt;
    if (!data->is_object()) throw JsonTypeError("type error: \"data\" is not an object");
    return DomainStatus::fromJson(*data);
}

// The backend's words when it answered "success" false; nullopt for any other answer.
std::optional<QString> refusalOf(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || success->get<bool>())
        return std::nullopt;
    return json::string(body, "message").value_or(QString());
}

}  // namespace

DomainStatus DomainStatus::fromJson(const Json& object) {
    auto field = [&](const char* key) -> const Json* {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    };
    const Json* id = field("id");
    if (!id || !id->is_number_integer())
        throw JsonTypeError("type error: \"id\" is not an integer");
    const Json* domain = field("domain");
    if (!domain || !domain->is_string())
        throw JsonTypeError("type error: \"domain\" is not a text");
    const Json* status = field("status");
    if (!status || !status->is_string())
        throw JsonTypeError("type error: \"status\" is not a text");
    if (const Json* approved = field("approved_at"); approved && !approved->is_null()) {
        if (!approved->is_string() ||
            !QDateTime::fromString(json::toQString(approved->get<std::string>()), Qt::ISODateWithMs)
                 .isValid())
            throw JsonTypeError("format error: \"approved_at\" is not a date-time");
    }
    bool active = false;
    if (const Json* isActive = field("is_active"); isActive && !isActive->is_null()) {
        if (!isActive->is_boolean())
            throw JsonTypeError("type error: \"is_active\" is not a boolean");
        active = isActive->get<bool>();
    }
    if (const Json* notes = field("admin_notes"); notes && !notes->is_null() && !notes->is_string())
        throw JsonTypeError("type error: \"admin_notes\" is not a text");
    return DomainStatus{json::toQString(domain->get<std::string>()),
                        json::toQString(status->get<std::string>()), active};
}

QCoro::Task<std::optional<DomainStatus>> DomainSubscriptionService::getStatus(
    std::optional<QString>* failure) {
    try {
        const ApiResponse response = co_await m_api->get(QStringLiteral("/domain/status"));
        co_return readEnvelope(response.data);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Status error: ") + describeFailure(e));
        const auto* api = dynamic_cast<const ApiException*>(&e);
        const bool noRecord = api && api->response() && api->response()->statusCode == 404;
        if (failure && !noRecord) *failure = describeFailure(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DomainStatus>> DomainSubscriptionService::requestDomain(
    QString domain, std::exception_ptr* failure) {
    try {
        Json body = Json::object();
        body["domain"] = domain.toStdString();
        const ApiResponse response = co_await m_api->rawPost(QStringLiteral("/domain/request"), body);
        co_return readEnvelope(response.data);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Request error: ") + describeFailure(e));
        if (failure) *failure = std::current_exception();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DomainStatus>> DomainSubscriptionService::updateDomain(
    QString domain, std::optional<QString>* refusal) {
    try {
        Json body = Json::object();
        body["domain"] = domain.toStdString();
        const ApiResponse response = co_await m_api->rawPut(QStringLiteral("/domain/update"), body);
        if (refusal) *refusal = refusalOf(response.data);
        co_return readEnvelope(response.data);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Update domain error: ") + describeFailure(e));
        throw;
    }
}
