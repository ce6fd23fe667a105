// The console at the host's start: attached when started from a terminal, opened when a
// debugger runs the program without one, left alone otherwise. The program runs as a child
// of this test in each situation: in a session without a terminal (setsid), inside a
// terminal (script), and traced by a small debugger that this test binary plays itself.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <windows.h>

#include "fake_engine.h"

namespace {

// The program's start with an engine that cannot start: the console step runs, the window
// fails, and what the console step did is reported on the standard streams.
int runHost() {
    fakeEngine().failCreation = true;
    const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    const bool resynced = fakeEngine().calls.contains(QStringLiteral("resync"));
    // A console the process has already makes a second attach fail as "access denied".
    const BOOL again = AttachConsole(ATTACH_PARENT_PROCESS);
    std::cout << "host-out exit=" << result << " resync=" << resynced
              << " attach-again=" << (again ? 0 : GetLastError()) << std::endl;
    std::cerr << "host-err" << std::endl;
    return 0;
}

// A debugger in its smallest form: runs this binary as the host under ptrace, optionally
// with its standard streams sent to files, and lets it run to its end.
int runTracer() {
    const pid_t child = fork();
    if (child == 0) {
        if (const char* folder = std::getenv("HOST_TEST_REDIRECT")) {
            const QByteArray base(folder);
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open(base + "/out", O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(base + "/err", O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        }
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        setenv("HOST_TEST_ROLE", "host", 1);
        execl("/proc/self/exe", "tst_host_console", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (WIFSTOPPED(status)) {
            const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        }
    }
    return 126;
}

struct Run {
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments, const QByteArray& role,
        const QString& redirect = QString()) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOST_TEST_ROLE"), QString::fromLatin1(role));
    if (!redirect.isEmpty()) environment.insert(QStringLiteral("HOST_TEST_REDIRECT"), redirect);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return {process.readAllStandardOutput(), process.readAllStandardError()};
}

QString self() {
    return QCoreApplication::applicationFilePath();
}

// Inside a terminal of its own: script gives the command a pseudo-terminal and copies what
// is written to it onto its own output.
QStringList inTerminal(const QString& command) {
    return {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")};
}

}  // namespace

class HostConsoleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noConsoleAndNoDebugger();
    void debuggerWithoutAnyTerminal();
    void startedFromATerminal();
    void debuggerWithoutParentConsoleOpensOne();
    void notTracedWithoutADebugger();
};

void HostConsoleTest::noConsoleAndNoDebugger() {
    // Started from a shortcut: no console, and none is opened.
    const Run result = run(QStringLiteral("setsid"), {QStringLiteral("-w"), self()}, "host");
    QVERIFY2(result.out.contains("host-out exit=1 resync=0 attach-again=6"),
             result.out.constData());
}

void HostConsoleTest::debuggerWithoutAnyTerminal() {
    // Under a debugger, a console is asked for; with no terminal at all there is none to
    // have, and the start goes on.
    const Run result = run(QStringLiteral("setsid"), {QStringLiteral("-w"), self()}, "tracer");
    QVERIFY2(result.out.contains("host-out exit=1 resync=0 attach-again=6"),
             result.out.constData());
}

void HostConsoleTest::startedFromATerminal() {
    // The program attaches to the terminal it was started from and opens nothing.
    const Run result = run(QStringLiteral("script"), inTerminal(self()), "host");
    QVERIFY2(result.out.contains("host-out exit=1 resync=0 attach-again=5"),
             result.out.constData());
    QVERIFY(result.out.contains("host-err"));
}

void HostConsoleTest::debuggerWithoutParentConsoleOpensOne() {
    // The debugger started it with the streams going elsewhere: a console opens (the
    // terminal), and the host's and the engine's output go there instead.
    QTemporaryDir files;
    const Run result = run(QStringLiteral("script"), inTerminal(self()), "tracer", files.path());
    QVERIFY2(result.out.contains("host-out exit=1 resync=1 attach-again=5"),
             result.out.constData());
    QVERIFY(result.out.contains("host-err"));
    QFile out(files.filePath(QStringLiteral("out")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(!out.readAll().contains("host-out"));
}

void HostConsoleTest::notTracedWithoutADebugger() {
    QCOMPARE(IsDebuggerPresent(), FALSE);
}

int main(int argc, char** argv) {
    const QByteArray role = qgetenv("HOST_TEST_ROLE");
    if (role == "host") return runHost();
    if (role == "tracer") return runTracer();
    QCoreApplication application(argc, argv);
    HostConsoleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_console.moc"
