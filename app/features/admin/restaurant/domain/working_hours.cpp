/*
 * Converts the weekly opening hours between the restaurant record and the screen's settings, and
 * times between text and numbers. Days are matched by position: index i in the settings belongs to
 * index i in dayKeys(), both when reading and when building the request. Reading overlays stored
 * values on what the settings already hold, so anything absent keeps its earlier value.
 */
#include "features/admin/restaurant/domain/working_hours.h"

namespace workinghours {

const QStringList& dayKeys() {
    // Built once, on the first call; callers share the one list by reference.
    static const QStringList keys = {QStringLiteral("monday"),    QStringLiteral("tuesday"),
                                     QStringLiteral("wednesday"), QStringLiteral("thursday"),
                                     QStringLiteral("friday"),    QStringLiteral("saturday"),
                                     QStringLiteral("sunday")};
    return keys;
}

Json WorkingHoursSettings::toRequestBody() const {
    Json dayMap = Json::object();
    for (int i = 0; i < dayKeys().size(); ++i) {
        // at() needs an entry for each key, so `days` must not be shorter than dayKeys().
        const DayHours& day = days.at(i);
        Json entry = Json::object();
        entry["open"] = json::toStd(day.open);
        entry["close"] = json::toStd(day.close);
        entry["closed"] = day.isClosed();
        dayMap[json::toStd(dayKeys().at(i))] = std::move(entry);
    }
    Json hours = Json::object();
    hours["custom"] = custom;
    hours["days"] = std::move(dayMap);
    Json body = Json::object();
    // Indexing the empty map with "settings" creates that entry, which becomes a map itself once
    // "working_hours" is assigned in it.
    body["settings"]["working_hours"] = std::move(hours);
    return body;
}

namespace {

QString timeOf(const Json& day, const char* key, const QString& fallback) {
    const auto it = day.find(key);
    if (it == day.end() || it->is_null()) return fallback;
    if (!it->is_string())
        throw HoursShapeError(std::string("\"") + key + "\" of a day is not a text");
    return json::toQString(it->get<std::string>());
}

}  // namespace

void readInto(const Json& answer, WorkingHoursSettings& into) {
    const Json* restaurant = json::objectMember(answer, "restaurant");
    if (!restaurant) throw HoursShapeError("the answer holds no \"restaurant\" map");
    const Json* settings = json::objectMember(*restaurant, "settings");
    const Json* hours = settings ? json::objectMember(*settings, "working_hours") : nullptr;
    if (!hours) return;
    into.custom = json::boolean(*hours, "custom") == true;
    const Json* days = json::objectMember(*hours, "days");
    if (!days) return;
    for (int i = 0; i < dayKeys().size(); ++i) {
        const Json* day = json::member(*days, json::toStd(dayKeys().at(i)).c_str());
        if (!day) continue;
        if (!day->is_object()) throw HoursShapeError("a day of \"days\" is not a map");
        // Filled aside and stored at the end, so a throw leaves this day whole: with a number as
        // Wednesday's "close", Monday and Tuesday are already stored and Wednesday keeps both its
        // earlier times.
        DayHours read;
        read.open = timeOf(*day, "open", QStringLiteral("07:00"));
        read.close = timeOf(*day, "close", QStringLiteral("00:00"));
        const Json* closed = json::member(*day, "closed");
        read.closed = closed ? json::asReceived(*closed) : QStringLiteral("false");
        into.days[i] = read;
    }
}

QString timeText(int hour, int minute) {
    // Width 2, base 10, filled with zeros: 7 and 5 give "07:05".
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

std::optional<std::pair<int, int>> parseTime(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // Parts after the second are ignored, so "07:30:00" reads as 7 and 30; "0730" has one part and
    // is refused.
    if (parts.size() < 2) return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    // Midnight is accepted as "00:00" but not as "24:00".
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return std::make_pair(hour, minute);
}

}  // namespace workinghours
