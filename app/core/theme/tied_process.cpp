#include "core/theme/tied_process.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#endif

TiedProcess::TiedProcess() : QProcess(QCoreApplication::instance()) {
#ifdef Q_OS_LINUX
    const pid_t application = ::getpid();
    setChildProcessModifier([application] {
        // In the child, before it runs the program: the application's death ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The application may have died before the line above.
        if (::getppid() != application) ::_exit(0);
    });
#endif
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TiedProcess::end);
}

TiedProcess::~TiedProcess() {
    // Before QProcess's own destructor, which would kill it with a warning.
    end();
}

void TiedProcess::end() {
    if (state() == QProcess::NotRunning) return;
    kill();
    waitForFinished(1000);
}
