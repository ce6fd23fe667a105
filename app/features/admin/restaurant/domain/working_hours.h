#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include "core/json/json.h"

// The restaurant's weekly opening hours as the working-hours screen holds them: the custom
// switch and one entry per day, in the fixed order of the day keys. They live in the
// restaurant record's "settings" under "working_hours".
namespace workinghours {

// "monday" to "sunday".
const QStringList& dayKeys();

// One day as the screen holds it: three texts. "closed" is the text form of what was
// stored; only "true" counts as closed.
struct DayHours {
    QString open = QStringLiteral("07:00");
    QString close = QStringLiteral("00:00");
    QString closed = QStringLiteral("false");

    bool isClosed() const { return closed == QLatin1String("true"); }
};

struct WorkingHoursSettings {
    bool custom = false;
    QList<DayHours> days = QList<DayHours>(7);  // in the order of dayKeys()

    // The body of the PUT: {"settings": {"working_hours": {"custom", "days"}}}, all seven
    // days, "closed" as a JSON boolean.
    Json toRequestBody() const;
};

// A stored value of the wrong kind; the load fails at that point.
class HoursShapeError : public UnreadableAnswer {
public:
    using UnreadableAnswer::UnreadableAnswer;
};

// Reads the answer of GET "/restaurant" over `into`, which starts with the defaults. The
// days are taken in order, so when a day's "open" or "close" is not a text the days read
// before it keep their stored values and HoursShapeError is thrown. Without "settings" or
// "working_hours" nothing changes. No "restaurant" map throws too.
void readInto(const Json& answer, WorkingHoursSettings& into);

// "HH:mm" of a time, both parts padded to two digits.
QString timeText(int hour, int minute);
// The hour and minute of a stored time (hour ":" minute); nullopt when it is not one.
std::optional<std::pair<int, int>> parseTime(const QString& text);

}  // namespace workinghours
