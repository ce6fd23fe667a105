#pragma once

#include <QCoroTask>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/network/api_client.h"

// How one change sent to the backend (a POST, PUT or DELETE, an upload) ended. There are
// three ends, and a caller handles each of them:
//
// - done: the backend made the change and its answer was read (the ApiResponse);
// - refused: nothing was made: the backend said no (Refusal::description() gives its words,
//   status() its code), or the request never reached it (no connection, the sign-in
//   unreadable);
// - uncertain: the request may have been taken, and its answer was not read (none in time,
//   the connection broke before it, a 2xx cut off, no JSON, or a 2xx its reader could not
//   read). Whether the change stands is only known by reading the backend again. A caller
//   never sends it again by itself: a second send could make it twice.
//
// What an end carries is reached only inside its own handler of match(), one handler per
// end in this order, so an end left out, or a refusal's words read without knowing that it
// was refused, does not build (tests/core/compile_checks shows it). The handlers are plain
// functions that decide; a coroutine awaits what they decided after match() returns (the
// coroutine rule of docs/architecture.md):
//
//   const ChangeOutcome outcome = co_await api->post(path, body);
//   if (!self) co_return;
//   const Next next = outcome.match(
//       [&](const ApiResponse& answer) { ...; return Next::close; },
//       [&](const auto& refusal) { showErrorSnackBar(this, refusal.description()); ... },
//       [&](const auto& uncertain) { ...; return Next::reload; });
//   if (next == Next::reload) co_await _loadData();
class [[nodiscard]] ChangeOutcome {
public:
    // The ends by name, for a match() that tells which one it was.
    enum class Kind { done, refused, uncertain };

    // What a refused change carries; only its handler sees one.
    class Refusal {
    public:
        Refusal(const Refusal&) = delete;
        Refusal& operator=(const Refusal&) = delete;

        // What users read: the backend's words, in ApiException::description()'s form, or
        // ours for a refusal of our own.
        const QString& description() const { return m_outcome.m_description; }
        // The status of the backend's refusal; 0 when the backend gave none (no connection).
        int status() const { return m_outcome.m_status; }
        // The backend's refusal as it came (its body), when it answered.
        const std::optional<ApiResponse>& refusal() const { return m_outcome.m_response; }
        // The refusal says the record has moved on since it was read: 404 (gone) or 422 (a
        // closed or cancelled order, a rule of the record's present state). The view that
        // sent it reads it again after the message.
        bool recordMovedOn() const { return status() == 404 || status() == 422; }
        // The refusal was a 401 to the sign-in that is stored: the session has ended.
        bool signInEnded() const { return m_outcome.m_signInEnded; }
        // The detail of the debug log.
        const QString& detail() const { return m_outcome.m_detail; }

    private:
        friend class ChangeOutcome;
        explicit Refusal(const ChangeOutcome& outcome) : m_outcome(outcome) {}
        const ChangeOutcome& m_outcome;
    };

    // What an uncertain change carries; only its handler sees one.
    class Uncertainty {
    public:
        Uncertainty(const Uncertainty&) = delete;
        Uncertainty& operator=(const Uncertainty&) = delete;

        // What users read: the change may have been made (the client's words).
        const QString& description() const { return m_outcome.m_description; }
        // The detail of the debug log.
        const QString& detail() const { return m_outcome.m_detail; }
        // The 2xx answer that could not be read, when there was one.
        const std::optional<ApiResponse>& response() const { return m_outcome.m_response; }

    private:
        friend class ChangeOutcome;
        explicit Uncertainty(const ChangeOutcome& outcome) : m_outcome(outcome) {}
        const ChangeOutcome& m_outcome;
    };

    static ChangeOutcome done(ApiResponse response);
    // `failure` is what the client threw for a change that was not made.
    static ChangeOutcome refused(const ApiException& failure);
    // A change refused with words of its own (a rule of ours, or a failure that is no
    // ApiException); its status is 0.
    static ChangeOutcome refused(QString description);
    // `detail` is for the debug log; `response` is the 2xx answer that could not be read,
    // when there was one.
    static ChangeOutcome uncertain(QString detail, std::optional<ApiResponse> response = {});
    // The end a failure caught around a change and the reading of its answer stands for:
    // isUncertainOutcome() of it (core/network/api_client.h) is uncertain, anything else
    // refused with describeFailure()'s words.
    static ChangeOutcome fromFailure(const std::exception_ptr& failure);

    // A done change whose answer `read` cannot read (it throws json::UnreadableAnswer or a
    // JSON error) becomes uncertain: the backend took it, and nothing says what it made.
    // Refused and uncertain stay as they are.
    ChangeOutcome read(const std::function<void(const Json&)>& read) &&;
    // read() with json::requireSaved: a 2xx that was no JSON document is uncertain.
    ChangeOutcome requireSaved() &&;

private:
    // One handler per end, each giving back what the done handler gives back.
    template <class OnDone, class OnRefused, class OnUncertain>
    static constexpr bool Handlers =
        std::invocable<OnDone, const ApiResponse&>&& std::invocable<OnRefused, const Refusal&>&&
            std::invocable<OnUncertain, const Uncertainty&>&&
                std::same_as<std::invoke_result_t<OnRefused, const Refusal&>,
                             std::invoke_result_t<OnDone, const ApiResponse&>>&&
                    std::same_as<std::invoke_result_t<OnUncertain, const Uncertainty&>,
                                 std::invoke_result_t<OnDone, const ApiResponse&>>;

public:
    // Calls the handler of the end this is, and gives back what it gives back (the three
    // give back the same type; a value given back is not to be ignored).
    template <class OnDone, class OnRefused, class OnUncertain>
    requires Handlers<OnDone, OnRefused, OnUncertain>
    [[nodiscard]] decltype(auto) match(OnDone&& onDone, OnRefused&& onRefused,
                                       OnUncertain&& onUncertain) const {
        switch (m_kind) {
            case Kind::done:
                return std::forward<OnDone>(onDone)(std::as_const(*m_response));
            case Kind::refused: {
                const Refusal refusal(*this);
                return std::forward<OnRefused>(onRefused)(refusal);
            }
            case Kind::uncertain:
                break;
        }
        const Uncertainty uncertainty(*this);
        return std::forward<OnUncertain>(onUncertain)(uncertainty);
    }

private:
    ChangeOutcome() = default;

    Kind m_kind = Kind::refused;
    // Done: the answer. Refused: the backend's refusal, when it answered. Uncertain: the 2xx
    // that could not be read, when there was one.
    std::optional<ApiResponse> m_response;
    QString m_description;
    QString m_detail;
    int m_status = 0;
    bool m_signInEnded = false;
};

// A change's outcome together with what the answer of a done change was read into. The
// value is reached, as the answer is, only inside the done handler of match().
template <class T>
class [[nodiscard]] ChangeRead {
public:
    // `value` is set exactly when `outcome` is done.
    ChangeRead(ChangeOutcome outcome, std::optional<T> value)
        : m_outcome(std::move(outcome)), m_value(std::move(value)) {}

    // ChangeOutcome::match(), with the value read for the done end.
    template <class OnDone, class OnRefused, class OnUncertain>
    [[nodiscard]] decltype(auto) match(OnDone&& onDone, OnRefused&& onRefused,
                                       OnUncertain&& onUncertain) const {
        return m_outcome.match(
            [&](const ApiResponse&) -> decltype(auto) {
                Q_ASSERT(m_value);
                return std::forward<OnDone>(onDone)(*m_value);
            },
            std::forward<OnRefused>(onRefused), std::forward<OnUncertain>(onUncertain));
    }

private:
    ChangeOutcome m_outcome;
    std::optional<T> m_value;
};

// Awaits a change and tells how it ended; never throws. ApiClient's post(), put() and
// delete_() return through it.
QCoro::Task<ChangeOutcome> outcomeOf(QCoro::Task<ApiResponse> change);
