// The stand-in backend as a program, for trying the application by hand and for scripts:
// serves the demo data on 127.0.0.1 and prints every request and every one-time code.

#include "devserver/fault_commands.h"
#include "devserver/server.h"

#ifdef DEVSERVER_HAVE_CASH_REGISTER
#include "cash_register/cash_register.h"
#endif

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <memory>
#include <optional>

#include <unistd.h>

#ifdef DEVSERVER_HAVE_CASH_REGISTER
namespace {

// Printed after faultCommandHelp() when help is typed. Its verbs have to stay in step with the
// ones registerReplyFor accepts.
const char* const kRegisterHelp =
    "cash register commands:\n"
    "  register ok            print every receipt at once\n"
    "  register slow MS       print, answering in two halves MS milliseconds apart\n"
    "  register refuse CODE [MESSAGE]   refuse every receipt with CODE";

// How the stand-in cash register answers from now on, as typed on the console.
std::optional<devserver::CashRegisterReply> registerReplyFor(const QString& line,
                                                             QString* problem) {
    // Repeated spaces collapse, so "register   slow  50" still gives three words. A lone
    // "register" leaves the verb empty, since value(1) answers an empty string past the end, and
    // falls through to the problem text.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(1);
    bool ok = false;
    if (verb == QLatin1String("ok") && words.size() == 2)
        return devserver::CashRegisterReply::success();
    // The word count is checked first, so at(2) is in range. The delay runs from 0 to 600000 ms
    // (ten minutes): "register slow 250" sends the success reply in two parts 250 ms apart, while
    // "register slow -1" ends as a problem.
    if (verb == QLatin1String("slow") && words.size() == 3) {
        const int ms = words.at(2).toInt(&ok);
        if (ok && ms >= 0 && ms <= 600000)
            return devserver::CashRegisterReply::success().inChunks(2,
                                                                    std::chrono::milliseconds(ms));
    }
    if (verb == QLatin1String("refuse") && words.size() >= 3) {
        // toUInt fails on a minus sign or a letter, and code 0 is refused as well. "register
        // refuse 12 out of paper" gives code 12 and the message "out of paper"; without further
        // words the message is nullopt rather than an empty text.
        const uint code = words.at(2).toUInt(&ok);
        if (ok && code > 0) {
            const QString message = words.mid(3).join(QLatin1Char(' '));
            return devserver::CashRegisterReply::failure(
                code, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        }
    }
    *problem = QStringLiteral("not a register command: %1 (type help)").arg(line);
    // Every malformed line ends here, including a known verb with a bad number, so nullopt comes
    // with *problem filled in.
    return std::nullopt;
}

}  // namespace
#endif

// Exits with 2 for a bad option or seed, with 1 when a port cannot be opened, and otherwise with
// the event loop's result.
int main(int argc, char* argv[]) {
    // Placeholder pictures are drawn with QPainter, which needs a GUI application, but the
    // server never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it. A platform already named in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in REST backend on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default 8080)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("Seed file (default: the shipped demo data)."),
        QStringLiteral("file"));
    const QCommandLineOption cashOption(
        QStringLiteral("cash-register-port"),
        QStringLiteral("Also start the stand-in cash register on this port."),
        QStringLiteral("port"));
    // Off unless asked: a devserver started in the background of a shell would be stopped
    // the moment it read the terminal.
    const QCommandLineOption faultsOption(
        QStringLiteral("fault-commands"),
        QStringLiteral(
            "Read fault commands (status, cut, html, lose, late, redirect, clear) from standard "
            "input."));
    parser.addOption(portOption);
    parser.addOption(seedOption);
    parser.addOption(cashOption);
    parser.addOption(faultsOption);
    // Answers --help and unknown options by ending the program itself, so the code below sees only
    // options declared above.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);

    bool ok = false;
    // The range is checked on the wide type because the cast to quint16 further down would wrap:
    // 65536 would turn into 0. Text such as "80a" or "-1" clears ok.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "devserver: bad --port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    devserver::DevServer server;
    // The seed is loaded before start(), so no request can be answered from the data it replaces.
    if (parser.isSet(seedOption)) {
        QString error;
        if (!server.loadSeedFile(parser.value(seedOption), &error)) {
            err << "devserver: cannot load seed: " << error << Qt::endl;
            return 2;
        }
    }

    // Connected before start() so that the first request is printed too. A dropped request shows
    // the word "dropped" in place of its status.
    QObject::connect(
        &server, &devserver::DevServer::requestFinished,
        [&out](const devserver::LoggedRequest& request) {
            out << request.method << ' ' << request.target << " -> "
                << (request.dropped ? QStringLiteral("dropped") : QString::number(request.status))
                << Qt::endl;
        });
    // There is no SMS link: the console is where a one-time code reaches the person trying
    // the application.
    QObject::connect(&server, &devserver::DevServer::otpIssued,
                     [&out](const QString& phone, const QString& code, const QDateTime& expires) {
                         out << "one-time code for " << phone << ": " << code << " (valid until "
                             << expires.toLocalTime().toString(Qt::ISODate) << ")" << Qt::endl;
                     });

    // 0 is the failure answer here, not a port number.
    if (server.start(quint16(port)) == 0) {
        err << "devserver: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    out << "devserver: " << server.baseUrl() << Qt::endl;

#ifdef DEVSERVER_HAVE_CASH_REGISTER
    // Declared outside the block below so that the register lives until main returns. It stays
    // null without the option, which the console handler checks before using it.
    std::unique_ptr<devserver::CashRegister> cashRegister;
#endif
    // The option is known to every build. One without the register still checks the number, then
    // stops with 2 instead of running on without what was asked for.
    if (parser.isSet(cashOption)) {
        const uint cashPort = parser.value(cashOption).toUInt(&ok);
        if (!ok || cashPort > 65535) {
            err << "devserver: bad --cash-register-port " << parser.value(cashOption) << Qt::endl;
            return 2;
        }
#ifdef DEVSERVER_HAVE_CASH_REGISTER
        cashRegister = std::make_unique<devserver::CashRegister>();
        if (!cashRegister->listen(quint16(cashPort))) {
            err << "devserver: cannot start the cash register on port " << cashPort << Qt::endl;
            return 1;
        }
        out << "devserver: cash register on 127.0.0.1:" << cashRegister->port() << Qt::endl;
#else
        err << "devserver: built without the stand-in cash register" << Qt::endl;
        return 2;
#endif
    }

    // Lines typed on the console change what the server answers, so a person trying the
    // application sees how it meets a backend that fails.
    std::unique_ptr<QSocketNotifier> commands;
    // Bytes read but not yet ended by a newline, kept from one activation to the next. It sits
    // outside the if because the handler holds it by reference while the event loop runs.
    QByteArray typed;
    if (parser.isSet(faultsOption)) {
        commands = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(commands.get(), &QSocketNotifier::activated, [&] {
            char chunk[4096];
            // One read for each activation: the notifier fires when input is waiting, so the read
            // does not hold up the event loop, and anything beyond 4096 bytes makes it fire again.
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0) {
                // A descriptor at its end stays readable, so an enabled notifier would fire
                // without pause. Read errors take the same way out, and the server keeps running
                // in both cases.
                commands->setEnabled(false);  // the end of the input: faults stay as they are
                return;
            }
            typed.append(chunk, got);
            // One chunk may hold several lines or part of one: "clear\nhel" runs "clear" and keeps
            // "hel" until the rest arrives. Decoding whole lines also keeps a UTF-8 character
            // split between two reads intact.
            for (qsizetype end = typed.indexOf('\n'); end >= 0; end = typed.indexOf('\n')) {
                const QString line = QString::fromUtf8(typed.left(end)).trimmed();
                // Removed before the line is acted on, because the continue statements below would
                // otherwise find the same line again and loop forever.
                typed.remove(0, end + 1);
                if (line.isEmpty()) continue;
#ifdef DEVSERVER_HAVE_CASH_REGISTER
                // Taken before the fault parser, so no fault command can begin with "register" in
                // this build.
                if (line.startsWith(QLatin1String("register"))) {
                    QString problem;
                    const std::optional<devserver::CashRegisterReply> reply =
                        registerReplyFor(line, &problem);
                    // A missing register is reported first, even when the line itself is
                    // malformed.
                    if (!cashRegister)
                        err << "devserver: no cash register (--cash-register-port)" << Qt::endl;
                    else if (!reply)
                        err << "devserver: " << problem << Qt::endl;
                    else {
                        cashRegister->setReply(*reply);
                        // Skips the nine characters of "register " and echoes the rest, so
                        // "register ok" prints "ok".
                        out << "devserver: cash register answers: " << line.mid(9) << Qt::endl;
                    }
                    continue;
                }
#endif
                // The result holds either a problem text or a command. The text case leaves
                // through continue, so std::get below is reached only with a command.
                const auto parsed = devserver::parseFaultCommand(line);
                if (const QString* problem = std::get_if<QString>(&parsed)) {
                    err << "devserver: " << *problem << Qt::endl;
                    continue;
                }
                const auto& command = std::get<devserver::FaultCommand>(parsed);
                switch (command.kind) {
                    case devserver::FaultCommand::Kind::Help:
                        out << devserver::faultCommandHelp() << Qt::endl;
#ifdef DEVSERVER_HAVE_CASH_REGISTER
                        out << kRegisterHelp << Qt::endl;
#endif
                        break;
                    case devserver::FaultCommand::Kind::Clear:
                        server.clearFaults();
                        out << "devserver: faults cleared" << Qt::endl;
                        break;
                    case devserver::FaultCommand::Kind::Inject:
                        server.injectFault(command.method, command.pattern, command.fault);
                        out << "devserver: fault on " << command.method << ' ' << command.pattern
                            << Qt::endl;
                        break;
                }
            }
        });
        out << "devserver: reading fault commands (type help)" << Qt::endl;
    }

    // The console handler runs only from this loop. It and the signal handlers refer to locals of
    // main, which stay alive until the loop returns.
    return app.exec();
}
