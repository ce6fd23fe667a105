#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "core/network/api_client.h"

// How one change sent to the backend (a POST, PUT or DELETE, an upload) ended. There are
// three ends, and a caller handles each of them:
//
// - done: the backend made the change and its answer was read (response());
// - refused: nothing was made: the backend said no (description() gives its words, status()
//   its code), or the request never reached it (no connection, the sign-in unreadable);
// - uncertain: the request may have been taken, and its answer was not read (none in time,
//   the connection broke before it, a 2xx cut off, no JSON, or a 2xx its reader could not
//   read). Whether the change stands is only known by reading the backend again. A caller
//   never sends it again by itself: a second send could make it twice.
//
// Handle it with match(), one handler per end, or with a switch over kind() without a
// default, which the build turns into an error when a case is left out.
//
//   const ChangeOutcome outcome = co_await api->post(path, body);
//   if (!self) co_return;
//   switch (outcome.kind()) {
//       case ChangeOutcome::Kind::done: ...
//       case ChangeOutcome::Kind::refused: ...
//       case ChangeOutcome::Kind::uncertain: ...
//   }
class [[nodiscard]] ChangeOutcome {
public:
    enum class Kind { done, refused, uncertain };

    static ChangeOutcome done(ApiResponse response);
    // `failure` is what the client threw for a change that was not made.
    static ChangeOutcome refused(const ApiException& failure);
    // A change refused with words of its own (a rule of ours, or a failure that is no
    // ApiException); status() is 0.
    static ChangeOutcome refused(QString description);
    // `detail` is for the debug log; `response` is the 2xx answer that could not be read,
    // when there was one.
    static ChangeOutcome uncertain(QString detail, std::optional<ApiResponse> response = {});
    // The end a failure caught around a change and the reading of its answer stands for:
    // isUncertainOutcome() of it (core/network/api_client.h) is uncertain, anything else
    // refused with describeFailure()'s words.
    static ChangeOutcome fromFailure(const std::exception_ptr& failure);

    // No predicates such as isDone(): a caller that asks for one end alone forgets the
    // others. Switch over kind(), or match().
    Kind kind() const { return m_kind; }

    // The answer of a change that was done. Only for done.
    const ApiResponse& response() const;
    // Done: its answer's body; otherwise null.
    const Json& data() const;
    // What users read of a refusal (the backend's words, in ApiException::description()'s
    // form) or of an uncertain end (the client's words); empty for done.
    const QString& description() const { return m_description; }
    // The status of the backend's refusal; 0 when the backend gave none (no connection).
    int status() const { return m_status; }
    // The backend's refusal as it came (its body), when it answered.
    const std::optional<ApiResponse>& refusal() const;
    // A refusal that says the record has moved on since it was read: 404 (gone) or 422 (a
    // closed or cancelled order, a rule of the record's present state). The view that sent
    // it reads it again after the message.
    bool recordMovedOn() const;
    // The refusal was a 401 to the sign-in that is stored: the session has ended.
    bool signInEnded() const { return m_signInEnded; }
    // The detail of the debug log.
    const QString& detail() const { return m_detail; }

    // A done change whose answer `read` cannot read (it throws json::UnreadableAnswer or a
    // JSON error) becomes uncertain: the backend took it, and nothing says what it made.
    // Refused and uncertain stay as they are.
    ChangeOutcome read(const std::function<void(const Json&)>& read) &&;
    // read() with json::requireSaved: a 2xx that was no JSON document is uncertain.
    ChangeOutcome requireSaved() &&;

    // Calls the handler of the end this is, and gives back what it gives back.
    template <class OnDone, class OnRefused, class OnUncertain>
    decltype(auto) match(OnDone&& onDone, OnRefused&& onRefused, OnUncertain&& onUncertain) const {
        switch (m_kind) {
            case Kind::done:
                return std::forward<OnDone>(onDone)(response());
            case Kind::refused:
                return std::forward<OnRefused>(onRefused)(*this);
            case Kind::uncertain:
                break;
        }
        return std::forward<OnUncertain>(onUncertain)(*this);
    }

private:
    ChangeOutcome() = default;

    Kind m_kind = Kind::refused;
    std::optional<ApiResponse> m_response;
    QString m_description;
    QString m_detail;
    int m_status = 0;
    bool m_signInEnded = false;
};

// Awaits a change and tells how it ended; never throws. ApiClient's post(), put() and
// delete_() return through it.
QCoro::Task<ChangeOutcome> outcomeOf(QCoro::Task<ApiResponse> change);
