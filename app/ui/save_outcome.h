#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"

class QWidget;

// The outcome of a save that did not go through plainly. A failed save keeps its form and
// what was typed and says why. An uncertain one (the backend took the change, but its answer
// could not be read) may have saved all the same: the form stays too, the screen reloads what
// it shows from the backend at once, and the user is told to check before saving again, as a
// second save could make a duplicate.
namespace save_outcome {

// isUncertainOutcome of the failure (core/network/api_client.h), for the screens.
bool isUncertain(const std::exception_ptr& failure);

// What the screen shows behind an uncertain change: a list it has read again (the read
// succeeded), a form or a page whose values it keeps as they were typed, or what it showed
// before, as reading it again failed.
enum class Shown { list, form, unread };

// Says, above any open sheet or dialog, that the answer could not be read, that the change
// may have been made and that it is to be checked before it is sent again; for a list, that
// the list was reloaded, and for an unread one, that it could not be read again. The caller
// reads again first, and says `list` only when that read succeeded.
void showUncertain(QWidget* context, Shown shown);

// `list` when reading the list again succeeded, else `unread`.
Shown reloaded(bool succeeded);

// Awaits a load that tells whether it read, for a caller that only waits for it (a pull on
// the list, the page's first load).
QCoro::Task<void> waitFor(QCoro::Task<bool> load);

// What a list does once a change of one of its records (a deletion) has ended.
enum class AfterChange {
    reload,         // done, or refused as the record moved on: the list is read again
    stay,           // refused otherwise: the list stays as it is
    reloadAndTell,  // uncertain: the list is read again, then showUncertain(reloaded(read))
};

// The ending most lists take: done reloads; a refusal is told by `tellRefusal` (with its
// words) and reloads only when the record moved on; uncertain reloads and tells.
AfterChange afterChange(const ChangeOutcome& outcome,
                        const std::function<void(const QString&)>& tellRefusal);

// Says that a new record whose answer could not be read is in the list read again: it was
// saved. The caller closes the form.
void showSavedAfterReread(QWidget* context);

// The record of `after` whose "id" `before` did not list and that `matches`: the record an
// uncertain create made, once the list was read again. None when `after` is no list or no
// new record matches (among several, the first).
std::optional<Json> newRecord(const Json& before, const Json& after,
                              const std::function<bool(const Json&)>& matches);

// A match for newRecord(): the text under `key` is `text`.
std::function<bool(const Json&)> textIs(const char* key, QString text);

}  // namespace save_outcome
