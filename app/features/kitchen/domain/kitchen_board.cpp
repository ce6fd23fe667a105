/*
 * Turns order records from the backend into what the kitchen's board shows, with free functions
 * that keep no orders between calls and take the time from the caller's `now`. For a whole list,
 * boardOrders asks staysOnBoard about each order, gives the kept ones a statusRank and sorts them.
 * staysOnBoard needs parseIsoDateTime only for served orders, whose age decides. The remaining
 * functions work on one status word or one order line and supply its text, colour, done mark or
 * next step.
 */
#include "features/kitchen/domain/kitchen_board.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "l10n/fixed_turkish.h"

namespace kitchen {

// The two parts add up without overlap: a fraction of .123456 is held as 123 milliseconds in
// `time` and 456 in `extraMicros`, which gives 123456 microseconds past the second.
qint64 Instant::microsSinceEpoch() const {
    return time.toMSecsSinceEpoch() * 1000 + extraMicros;
}

std::optional<Instant> parseIsoDateTime(const QString& text) {
    // Date, optionally a time with seconds and a fraction, optionally "Z" or an offset;
    // the separators may be left out as the basic format does.
    static const QRegularExpression iso(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    // Groups 1 to 3 hold the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, and 9 to 11
    // an offset's sign, hours and minutes. A part left out is captured as an empty string, which
    // the checks below rely on.
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;

    // Years of four digits, as a backend's clock writes them: far beyond them the
    // microseconds since 1970 would not fit the board's 64-bit arithmetic.
    const int year = m.captured(1).toInt();
    if (year < 1 || year > 9999) return std::nullopt;
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Digits beyond the microsecond carry nothing the board can use.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    // Padding before the cut keeps each digit's place value: "5" becomes 500000, "1234567" becomes
    // 123456, and no fraction becomes 0.
    const int micros = fraction.toInt();
    const QTime time(hour, minute, second, micros / 1000);
    // The pattern checks only digits, so 30 February or hour 24 gets this far; Qt marks such
    // values invalid instead of rolling them over.
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    Instant instant;
    instant.extraMicros = micros % 1000;
    if (m.captured(8).isEmpty()) {
        instant.time = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (!m.captured(9).isEmpty()) {
            const int offsetHours = m.captured(10).toInt();
            const int offsetMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
            if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
            offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
            if (m.captured(9) == QLatin1String("-")) offsetSeconds = -offsetSeconds;
        }
        // The offset is subtracted to reach UTC: 14:00:00+03:00 becomes 11:00:00 UTC. "Z" leaves
        // group 9 empty, so its offset stays zero.
        instant.time = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    }
    if (!instant.time.isValid()) return std::nullopt;
    return instant;
}

QString boardStatus(const Json& order) {
    return orderStatus(order);
}

int statusRank(const Json& order) {
    const std::optional<QString> status = json::string(order, "status");
    if (!status) return 5;
    if (*status == OrderStatus::pending) return 0;
    if (*status == OrderStatus::confirmed) return 1;
    if (*status == OrderStatus::preparing) return 2;
    if (*status == OrderStatus::ready) return 3;
    if (*status == OrderStatus::served) return 4;
    return 5;
}

bool staysOnBoard(const Json& order, const QDateTime& now) {
    const QString status = boardStatus(order);
    if (!isOpenStatus(status)) return false;
    if (status != OrderStatus::served) return true;
    const std::optional<Instant> updated =
        parseIsoDateTime(json::string(order, "updated_at").value_or(QString()));
    if (!updated) return true;
    // Whole minutes, the remainder dropped; a time in the future gives a negative count.
    const qint64 elapsedMicros = now.toMSecsSinceEpoch() * 1000 - updated->microsSinceEpoch();
    const qint64 minutes = elapsedMicros / (60LL * 1000 * 1000);
    // At 10 minutes 59 seconds the count is still 10 and the order stays; at exactly 11 minutes it
    // goes.
    return minutes <= servedMinutesOnBoard;
}

namespace {
QString createdAtText(const Json& order) {
    const Json* created = json::member(order, "created_at");
    return created ? json::display(*created) : QString();
}
}  // namespace

QList<Json> boardOrders(QList<Json> orders, const QDateTime& now) {
    struct Entry {
        int rank;
        QString created;
        // Points into boardOrders' own `orders`, so that list must not grow or shrink until the
        // last order has been moved out.
        Json* order;
    };
    std::vector<Entry> kept;
    kept.reserve(orders.size());
    for (Json& order : orders)
        if (staysOnBoard(order, now))
            kept.push_back({statusRank(order), createdAtText(order), &order});
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        // Rank outweighs age: a pending order created at 12:30 comes before a ready one created at
        // 12:00.
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.created.compare(b.created) < 0;
    });
    QList<Json> board;
    board.reserve(qsizetype(kept.size()));
    // Moving waits until the sort is over, as the entries' pointers lead to orders that are
    // emptied here; each order has one entry, so none is moved twice.
    for (const Entry& e : kept) board.append(std::move(*e.order));
    return board;
}

QString statusText(const QString& status) {
    if (status == OrderStatus::pending || status == OrderStatus::confirmed ||
        status == OrderStatus::preparing || status == OrderStatus::ready ||
        status == OrderStatus::served)
        return orderStatusLabel(status);
    return status;
}

QColor statusColor(const QString& status) {
    if (status == OrderStatus::pending || status == OrderStatus::confirmed ||
        status == OrderStatus::preparing || status == OrderStatus::ready)
        return orderStatusColor(status);
    return orderStatusColor(OrderStatus::served);  // grey
}

// Pending and confirmed share one step, so a pending order goes straight to preparing. Served and
// unknown words give no step, and the card then has no button.
std::optional<ForwardStep> forwardStep(const QString& status) {
    if (status == OrderStatus::pending || status == OrderStatus::confirmed)
        return ForwardStep{ForwardStep::Kind::StartPreparing, OrderStatus::preparing,
                           AppTheme::colours().warningAmber, true};
    if (status == OrderStatus::preparing)
        return ForwardStep{ForwardStep::Kind::Ready, OrderStatus::ready,
                           AppTheme::colours().success, true};
    if (status == OrderStatus::ready)
        // Outlined in the accent colour: the last step hands the order over, it is not
        // kitchen work.
        return ForwardStep{ForwardStep::Kind::SentToService, OrderStatus::served,
                           AppTheme::colours().accent, false};
    return std::nullopt;
}

QString lineText(const Json& line) {
    const Json* quantity = json::member(line, "quantity");
    const Json* product = json::member(line, "product");
    const std::optional<QString> name =
        product ? json::string(*product, "name") : std::optional<QString>();
    // A quantity of 2 and the name "Çay" give "2x Çay".
    return (quantity ? json::display(*quantity) : QStringLiteral("1")) + QStringLiteral("x ") +
           name.value_or(FIXED_TURKISH("Ürün"));
}

bool lineDone(const Json& line) {
    // A line without a status counts as pending, and so as not done.
    const QString status = json::string(line, "status").value_or(OrderStatus::pending);
    return status == OrderStatus::ready || status == OrderStatus::served;
}

QString lineNotes(const Json& line) {
    return json::string(line, "notes").value_or(QString());
}

}  // namespace kitchen
