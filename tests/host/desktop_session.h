#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// An X server (Xvfb) with a window manager (xfwm4) on it, for the life of the object; the
// process's DISPLAY points at it. Made before the QApplication, so Qt connects to it.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();

    // Empty when the desktop is up; otherwise what is missing.
    QString failure() const { return m_failure; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_failure;
};
