/*
 * Reads the restaurant's domain record and sends requests for a domain, or changes of it, through
 * the shared ApiClient. Reads and writes take the record out of the answer with the same envelope
 * check, and DomainStatus::fromJson validates it. requestDomain() and updateDomain() differ only
 * in verb, path and log prefix; sendDomain() does the work for both and sorts the answer into
 * record, refusal or failure.
 */
#include "core/services/domain_subscription_service.h"

#include <QDateTime>

#include "core/models/user_model.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"

namespace {

// Tells "no record" from "unreadable answer": {"success": true, "data": null} gives nullopt, while
// {"success": true, "data": []} throws. A missing or non-boolean "success" counts as no record
// too.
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
    // A non-object is no refusal here; readEnvelope(), which the caller runs next, throws for it.
    if (!body.is_object()) return std::nullopt;
    const auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || success->get<bool>())
        return std::nullopt;
    // A refusal without a message is an empty text, not nullopt, because the caller takes nullopt
    // to mean "not refused".
    return json::string(body, "message").value_or(QString());
}

}  // namespace

// "id", "approved_at" and "admin_notes" are checked but not kept, so a malformed one still rejects
// the whole record.
DomainStatus DomainStatus::fromJson(const Json& object) {
    // Null pointer for a missing key only. A JSON null comes back as a value, which is why the
    // optional fields test is_null() as well.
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
    // A missing or null "is_active" leaves the domain inactive.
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

// *failure is written only on a reported failure and is not cleared otherwise, so the caller
// should pass it in empty.
QCoro::Task<std::optional<DomainStatus>> DomainSubscriptionService::getStatus(
    std::optional<QString>* failure) {
    try {
        const ApiResponse response = co_await m_api->get(QStringLiteral("/domain/status"));
        co_return readEnvelope(response.data);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Status error: ") + describeFailure(e));
        const auto* api = dynamic_cast<const ApiException*>(&e);
        // An ApiException may carry no response, so that is tested before the status code is read.
        // The log line above is written for a 404 too.
        const bool noRecord = api && api->response() && api->response()->statusCode == 404;
        if (failure && !noRecord) *failure = describeFailure(e);
    }
    co_return std::nullopt;
}

namespace {

// Sends the domain to `path` (a POST for a request, a PUT for a change) and reads its answer.
QCoro::Task<DomainSubscriptionService::Change> sendDomain(std::shared_ptr<ApiClient> api, bool post,
                                                          QString path, QString domain,
                                                          QString logPrefix) {
    // The parameters are taken by value because the callers return this task without awaiting it:
    // references to their locals would dangle once the coroutine is suspended.
    Json body = Json::object();
    body["domain"] = domain.toStdString();
    std::optional<ChangeOutcome> sent;
    if (post)
        sent.emplace(co_await api->post(path, body));
    else
        sent.emplace(co_await api->put(path, body));
    std::optional<DomainStatus> status;
    std::optional<QString> refusal;
    // The refusal is looked for first, since readEnvelope() gives nullopt for "success" false and
    // the backend's words would be lost.
    ChangeOutcome outcome = std::move(*sent).read([&status, &refusal](const Json& data) {
        refusal = refusalOf(data);
        if (!refusal) status = readEnvelope(data);
    });
    enum class Read { done, saidNo, failed };
    const auto logged = [&logPrefix](const auto& failed) {
        debugPrint(logPrefix + failed.detail());
        return Read::failed;
    };
    // "success" false: the backend said no in a 2xx, which is no failure to log.
    const Read read = outcome.match(
        [&refusal](const ApiResponse&) { return refusal ? Read::saidNo : Read::done; }, logged,
        logged);
    if (read == Read::saidNo)
        co_return DomainSubscriptionService::Change(ChangeOutcome::refused(*refusal), std::nullopt);
    // The outer optional says whether the change went through, the inner one whether the answer
    // held a record: {"success": true} sets the outer and leaves the inner empty, a failure leaves
    // the outer empty.
    std::optional<std::optional<DomainStatus>> record;
    if (read == Read::done) record.emplace(std::move(status));
    co_return DomainSubscriptionService::Change(std::move(outcome), std::move(record));
}

}  // namespace

QCoro::Task<DomainSubscriptionService::Change> DomainSubscriptionService::requestDomain(
    QString domain) {
    return sendDomain(m_api, true, QStringLiteral("/domain/request"), std::move(domain),
                      QStringLiteral("Request error: "));
}

QCoro::Task<DomainSubscriptionService::Change> DomainSubscriptionService::updateDomain(
    QString domain) {
    return sendDomain(m_api, false, QStringLiteral("/domain/update"), std::move(domain),
                      QStringLiteral("Update domain error: "));
}
