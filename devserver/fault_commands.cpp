/*
 * Turns one typed console line into a FaultCommand, or into a sentence saying what is wrong with
 * it. parseFaultCommand splits the line into words and branches on the first; verbs that name a
 * route pass through readTarget, which checks and fills in the method and pattern. Each branch
 * then checks its own arguments and builds the Fault. Nothing is kept between calls, and applying
 * the command is left to the caller.
 */
#include "devserver/fault_commands.h"

#include <QRegularExpression>
#include <QStringList>

namespace devserver {

namespace {

// What a proxy in front of the backend shows while the backend is down for maintenance: a
// web page, answered with 200.
const QByteArray kMaintenancePage =
    "<!DOCTYPE html>\n<html><head><title>Bak\xc4\xb1mday\xc4\xb1z</title></head>"
    "<body><h1>Bak\xc4\xb1mday\xc4\xb1z</h1><p>K\xc4\xb1sa bir s\xc3\xbc"
    "re sonra tekrar deneyin.</p></body></html>\n";

// "METHOD PATH" at the start of `words`; false with `error` set when they are not there.
bool readTarget(const QStringList& words, FaultCommand* command, QString* error) {
    // Counts the verb too, so three words is the minimum. The caller has already refused an empty
    // line, which makes words.first() valid.
    if (words.size() < 3) {
        *error = QStringLiteral("%1 needs a method and a path").arg(words.first());
        return false;
    }
    // Upper-cased before the check, so "get" works as well as "GET"; the error below quotes the
    // word as typed.
    const QString method = words.at(1).toUpper();
    static const QStringList kMethods{QStringLiteral("GET"),    QStringLiteral("POST"),
                                      QStringLiteral("PUT"),    QStringLiteral("PATCH"),
                                      QStringLiteral("DELETE"), QStringLiteral("*")};
    if (!kMethods.contains(method)) {
        *error = QStringLiteral("unknown method %1").arg(words.at(1));
        return false;
    }
    // Patterns are kept without the /api prefix: "/api/orders" becomes "/orders" and "/api" alone
    // becomes "/". A path such as "/apiary" is left as it is, because the prefix must end at a
    // slash.
    QString path = words.at(2);
    if (!path.startsWith(u'/')) {
        *error = QStringLiteral("the path must start with /: %1").arg(path);
        return false;
    }
    // The console log shows whole targets; a path copied from it still means the route.
    if (path == QLatin1String("/api") || path.startsWith(QLatin1String("/api/")))
        path = path.mid(4).isEmpty() ? QStringLiteral("/") : path.mid(4);
    // Written only after both words pass, so a failed call leaves the command untouched.
    command->method = method.toLatin1();
    command->pattern = path;
    return true;
}

}  // namespace

std::variant<FaultCommand, QString> parseFaultCommand(const QString& line) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QString text = line.trimmed();
    const QStringList words = text.split(kSpaces, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("empty line");

    FaultCommand command;
    const QString verb = words.first().toLower();
    QString error;
    if (verb == QLatin1String("help")) {
        // Words after help are ignored, unlike after clear.
        command.kind = FaultCommand::Kind::Help;
        return command;
    }
    if (verb == QLatin1String("clear")) {
        // Refused so that "clear GET /orders" is not taken for clearing just that route; Clear
        // carries no target.
        if (words.size() > 1) return QStringLiteral("clear takes nothing after it");
        command.kind = FaultCommand::Kind::Clear;
        return command;
    }
    // Every command from here on injects a fault, so the kind is set once for all the branches
    // below.
    command.kind = FaultCommand::Kind::Inject;
    if (verb == QLatin1String("cut") || verb == QLatin1String("html") ||
        verb == QLatin1String("lose")) {
        if (!readTarget(words, &command, &error)) return error;
        // readTarget has already ensured at least three words, so this leaves exactly three.
        if (words.size() > 3) return QStringLiteral("%1 takes only a method and a path").arg(verb);
        if (verb == QLatin1String("cut")) {
            command.fault = Fault::malformedBody();
        } else if (verb == QLatin1String("lose")) {
            command.fault = Fault::lostAnswer();
        } else {
            // A success status with a body that is not JSON: a client that looks only at the
            // status would take the page for a real answer.
            command.fault.status = 200;
            command.fault.body = kMaintenancePage;
            command.fault.contentType = "text/html; charset=utf-8";
        }
        return command;
    }
    if (verb == QLatin1String("late")) {
        if (!readTarget(words, &command, &error)) return error;
        if (words.size() != 4) return QStringLiteral("late needs a method, a path and MS");
        bool ok = false;
        // toInt clears ok for text that is not a number and for values too large for an int, so
        // those are refused along with waits out of range.
        const int ms = words.at(3).toInt(&ok);
        // Up to ten minutes: longer than any client waits.
        if (!ok || ms < 1 || ms > 600000)
            return QStringLiteral("not a wait in milliseconds (1 to 600000): %1").arg(words.at(3));
        command.fault = Fault::lateAnswer(ms);
        return command;
    }
    if (verb == QLatin1String("redirect")) {
        if (!readTarget(words, &command, &error)) return error;
        if (words.size() != 4) return QStringLiteral("redirect needs a method, a path and a code");
        bool ok = false;
        const int status = words.at(3).toInt(&ok);
        // Only 3xx codes pass, so 299 and 400 are both refused here; status takes the other codes.
        if (!ok || status < 300 || status > 399)
            return QStringLiteral("not a redirect status: %1").arg(words.at(3));
        command.fault = Fault::redirected(status);
        return command;
    }
    // The verbs above have all returned, so the rest of the function handles status alone.
    if (verb != QLatin1String("status"))
        return QStringLiteral("unknown command %1 (type help)").arg(words.first());

    if (!readTarget(words, &command, &error)) return error;
    // No upper limit on words here, since the message may be several words long.
    if (words.size() < 4) return QStringLiteral("status needs a status code");
    bool ok = false;
    const int status = words.at(3).toInt(&ok);
    if (!ok || status < 100 || status > 599)
        return QStringLiteral("not a status code: %1").arg(words.at(3));

    // The rest of the line after the code, as typed: "MESSAGE | FIELD: TEXT".
    QString rest = text;
    // Cuts the verb, method, path and code off the original text instead of joining the words
    // again, so repeated spaces inside the message survive. It uses the path as typed, not the
    // shortened pattern, so the lengths match.
    for (int i = 0; i < 4; ++i) rest = rest.mid(words.at(i).size()).trimmed();
    QString message = rest;
    Json errors;
    // Splits at the first bar and then at the first colon. "Invalid | phone: Taken: try another"
    // gives the message "Invalid", the field "phone" and the text "Taken: try another".
    if (const qsizetype bar = rest.indexOf(u'|'); bar >= 0) {
        message = rest.left(bar).trimmed();
        const QString field = rest.mid(bar + 1).trimmed();
        const qsizetype colon = field.indexOf(u':');
        // Without a colon both name and text stay empty, so the check below reports that case too.
        const QString name = colon < 0 ? QString() : field.left(colon).trimmed();
        const QString fieldText = colon < 0 ? QString() : field.mid(colon + 1).trimmed();
        if (name.isEmpty() || name.contains(u' ') || fieldText.isEmpty())
            return QStringLiteral("the errors go as | FIELD: TEXT");
        // One field mapped to a list with one text, the same shape ValidationErrors::response
        // sends.
        errors = Json{{name.toStdString(), Json::array({fieldText.toStdString()})}};
    }
    Json body{
        {"message", message.isEmpty() ? std::string("Injected fault.") : message.toStdString()}};
    // The key is left out when no field was given, rather than sent as null.
    if (!errors.is_null()) body["errors"] = errors;
    command.fault = Fault::withStatus(status, body);
    return command;
}

// Written by hand, so a verb or argument changed in parseFaultCommand has to be changed here as
// well.
QString faultCommandHelp() {
    return QStringLiteral(
        "fault commands (METHOD is GET, POST, PUT, PATCH, DELETE or *; PATH may use <id>):\n"
        "  status METHOD PATH CODE [MESSAGE] [| FIELD: TEXT]   answer CODE with {\"message\", "
        "\"errors\"}\n"
        "  cut METHOD PATH    run the route but cut its JSON body off\n"
        "  html METHOD PATH   answer 200 with an HTML maintenance page\n"
        "  lose METHOD PATH   run the route, then close the connection without sending a byte "
        "of its answer\n"
        "  late METHOD PATH MS   run the route at once and send its answer MS milliseconds "
        "later\n"
        "  redirect METHOD PATH CODE   answer CODE (3xx) sending the client back to the same "
        "path\n"
        "  clear              answer normally again\n"
        "  help               this text\n"
        "the first fault that matches a request answers it; clear before changing one");
}

}  // namespace devserver
