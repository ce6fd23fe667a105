#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// The rules of the kitchen's order board, apart from its widgets: which active orders the
// kitchen still sees, in which order, how each is labelled and which step comes next.
namespace kitchen {

// A served order leaves the board once more than this many whole minutes have passed
// since its last change: long enough for the pass to see that it went out.
constexpr qint64 servedMinutesOnBoard = 10;

// An ISO 8601 date and time ("2024-05-01T12:00:00.000Z", "2024-05-01 14:00:00+03:00",
// "20240501T120000"): with a zone or offset it is that instant, without one it is read as
// local time. The fraction keeps microseconds. nullopt when the text is not such a time or
// its year lies outside 1 to 9999.
struct Instant {
    QDateTime time;       // to the millisecond
    int extraMicros = 0;  // the microseconds below it
    qint64 microsSinceEpoch() const;
};
std::optional<Instant> parseIsoDateTime(const QString& text);

// The board reads an order's "status" as "pending" when it has none.
QString boardStatus(const Json& order);

// Position on the board by the status as received: the steps in their order, then any
// other word and a missing status (an order without status is handled as pending but
// comes after every known one).
int statusRank(const Json& order);

// Whether an active order stays on the board at `now`: closed and cancelled orders go, a
// served order goes once its "updated_at" lies more than ten whole minutes back. A served
// order whose time is missing, unreadable or in the future stays.
bool staysOnBoard(const Json& order, const QDateTime& now);

// The board's list: kept orders by rank, then by "created_at" compared as text (missing
// first); orders equal in both keep the order of the answer. The kept orders are moved
// out of `orders`, not copied.
QList<Json> boardOrders(QList<Json> orders, const QDateTime& now);

// The board's fixed Turkish labels and colours (any other word is shown as it came, in grey).
QString statusText(const QString& status);
QColor statusColor(const QString& status);

// The one step forward a card offers, or none.
struct ForwardStep {
    enum class Kind { StartPreparing, Ready, SentToService };
    Kind kind;
    QString status;  // the word sent
    QColor color;
    bool filled;
};
std::optional<ForwardStep> forwardStep(const QString& status);

// The text of a line: its "quantity" as received (1 when missing), "x " and the product's
// name, or "Ürün" when the line carries none.
QString lineText(const Json& line);
// A line is done once it is ready or served.
bool lineDone(const Json& line);
// The line's note for the kitchen; empty when it has none.
QString lineNotes(const Json& line);

}  // namespace kitchen
