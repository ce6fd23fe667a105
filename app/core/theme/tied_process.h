#pragma once

#include <QProcess>

// A helper process of the application's (the desktop's setting, read or watched) that ends
// with the application, however it ends: it is killed and waited for when the application's
// object goes or the event loop quits, and on Linux the kernel ends it when the program dies
// without a word (a signal such as SIGTERM or SIGKILL), so it is never left orphaned.
// Made as a child of the application object.
class TiedProcess : public QProcess {
public:
    TiedProcess();
    ~TiedProcess() override;

    // Kills the process and waits for it, when it runs.
    void end();
};
