#include "core/network/change_outcome.h"

#include <QLoggingCategory>

#include "core/json/answer_list.h"

Q_DECLARE_LOGGING_CATEGORY(lcApi)

ChangeOutcome ChangeOutcome::done(ApiResponse response) {
    ChangeOutcome outcome;
    outcome.m_kind = Kind::done;
    outcome.m_response = std::move(response);
    return outcome;
}

ChangeOutcome ChangeOutcome::refused(const ApiException& failure) {
    if (failure.isUncertain()) return uncertain(failure.debugText(), failure.response());
    ChangeOutcome outcome;
    outcome.m_kind = Kind::refused;
    outcome.m_description = failure.description();
    outcome.m_detail = failure.debugText();
    if (failure.type() == ApiException::Type::BadResponse && failure.response()) {
        outcome.m_response = failure.response();
        outcome.m_status = failure.response()->statusCode;
        outcome.m_signInEnded = outcome.m_status == 401 && failure.sentSignIn();
    }
    return outcome;
}

ChangeOutcome ChangeOutcome::refused(QString description) {
    ChangeOutcome outcome;
    outcome.m_kind = Kind::refused;
    outcome.m_detail = description;
    outcome.m_description = std::move(description);
    return outcome;
}

ChangeOutcome ChangeOutcome::uncertain(QString detail, std::optional<ApiResponse> response) {
    ChangeOutcome outcome;
    outcome.m_kind = Kind::uncertain;
    outcome.m_response = std::move(response);
    outcome.m_detail = std::move(detail);
    outcome.m_description = describeFailure(ApiException(ApiException::Type::UncertainOutcome, {}));
    return outcome;
}

ChangeOutcome ChangeOutcome::fromFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& api) {
        return refused(api);
    } catch (const std::exception& other) {
        if (isUncertainOutcome(other)) return uncertain(QString::fromUtf8(other.what()));
        return refused(describeFailure(other));
    } catch (...) {
        return refused(describeFailure(failure));
    }
}

ChangeOutcome ChangeOutcome::read(const std::function<void(const Json&)>& read) && {
    if (m_kind != Kind::done) return std::move(*this);
    try {
        read(m_response->data);
    } catch (const std::exception& failure) {
        if (!isUncertainOutcome(failure)) throw;
        qCWarning(lcApi).noquote() << "The answer of a change could not be read:" << failure.what();
        return uncertain(QString::fromUtf8(failure.what()), std::move(m_response));
    }
    return std::move(*this);
}

ChangeOutcome ChangeOutcome::requireSaved() && {
    return std::move(*this).read([](const Json& data) { json::requireSaved(data); });
}

QCoro::Task<ChangeOutcome> outcomeOf(QCoro::Task<ApiResponse> change) {
    try {
        ApiResponse response = co_await std::move(change);
        co_return ChangeOutcome::done(std::move(response));
    } catch (...) {
        co_return ChangeOutcome::fromFailure(std::current_exception());
    }
}
