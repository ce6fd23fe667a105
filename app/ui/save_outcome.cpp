/*
 * Turns the ending of a change into what a screen does next, and words the less plain endings in
 * snack bars. No state is kept between calls: a caller maps its outcome with afterChange(), reads
 * the list again where told to, and hands the result of that read through reloaded() to
 * showUncertain(). After an uncertain create, newRecord() compares the lists from before and
 * after.
 */
#include "ui/save_outcome.h"

#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "l10n/app_localizations.h"
#include "ui/snack_bar.h"

namespace save_outcome {

namespace {
// A longer text than most, to be read before acting on it.
constexpr int kReadingTimeMs = 8000;
}  // namespace

bool isUncertain(const std::exception_ptr& failure) {
    return isUncertainOutcome(failure);
}

void showUncertain(QWidget* context, Shown shown) {
    if (!context) return;
    const AppLocalizations* l10n = AppLocalizations::of(context);
    QString text;
    switch (shown) {
        case Shown::list:
            text = l10n->saveOutcomeUnknown();
            break;
        case Shown::form:
            text = l10n->changeMayHaveBeenMade();
            break;
        case Shown::unread:
            text = l10n->changeNotReadAgain();
            break;
    }
    showErrorSnackBar(context, text, kReadingTimeMs);
}

Shown reloaded(bool succeeded) {
    return succeeded ? Shown::list : Shown::unread;
}

// A refusal calls `tellRefusal` before this returns, so ahead of any reload by the caller; an
// empty function would throw there.
AfterChange afterChange(const ChangeOutcome& outcome,
                        const std::function<void(const QString&)>& tellRefusal) {
    return outcome.match([](const ApiResponse&) { return AfterChange::reload; },
                         [&tellRefusal](const auto& refusal) {
                             tellRefusal(refusal.description());
                             return refusal.recordMovedOn() ? AfterChange::reload
                                                            : AfterChange::stay;
                         },
                         [](const auto&) { return AfterChange::reloadAndTell; });
}

// The bool is dropped, but an exception from the load still reaches whoever awaits this task.
QCoro::Task<void> waitFor(QCoro::Task<bool> load) {
    co_await std::move(load);
}

void showSavedAfterReread(QWidget* context) {
    if (!context) return;
    showSuccessSnackBar(context, AppLocalizations::of(context)->savedAfterReread());
}

// With ids 1, 2 before and 1, 2, 3 after, record 3 is returned if it matches. A `before` that is
// no array counts as empty.
std::optional<Json> newRecord(const Json& before, const Json& after,
                              const std::function<bool(const Json&)>& matches) {
    if (!after.is_array()) return std::nullopt;
    for (const Json& record : after) {
        const Json* id = json::member(record, "id");
        // Without an id a record cannot be told from the old ones.
        if (!id || id->is_null() || !matches(record)) continue;
        bool known = false;
        if (before.is_array()) {
            for (const Json& old : before) {
                const Json* oldId = json::member(old, "id");
                if (oldId && *oldId == *id) known = true;
            }
        }
        if (!known) return record;
    }
    return std::nullopt;
}

// Only the pointer `key` is kept, so it must outlive the match, as a literal does.
std::function<bool(const Json&)> textIs(const char* key, QString text) {
    return [key, text = std::move(text)](const Json& record) {
        return json::string(record, key) == text;
    };
}

}  // namespace save_outcome
