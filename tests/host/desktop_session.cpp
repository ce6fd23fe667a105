/*
 * Gives tests a private X desktop: it starts Xvfb, points DISPLAY at it and runs xfwm4 on it. The
 * constructor goes through these steps in order and stops at the first that fails, leaving the
 * reason in m_failure instead of throwing. The destructor ends whatever is still running.
 */
#include "desktop_session.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// True once a window manager has announced itself on the display's root window.
bool windowManagerRuns(const QByteArray& display) {
    // xcb_connect never returns null, even on failure, so the error is asked for separately and
    // the connection is released on every path.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    bool runs = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const char* name = "_NET_SUPPORTING_WM_CHECK";
        // The 1 asks for the atom only if it already exists; before any client has named it, the
        // reply is XCB_ATOM_NONE.
        auto* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            auto* property = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            // One window id is 4 bytes; an unset property has length 0. The replies belong to the
            // caller, hence free().
            runs = property && xcb_get_property_value_length(property) == 4;
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return runs;
}

}  // namespace

DesktopSession::DesktopSession() {
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so parallel runs do not collide.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000)) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!m_server.canReadLine() && waited.elapsed() < 10000) m_server.waitForReadyRead(200);
    // A line "99" becomes ":99"; if nothing arrived in time, only ":" is left, which the size
    // check catches.
    const QByteArray display = ':' + m_server.readLine().trimmed();
    if (display.size() < 2) {
        m_failure = QStringLiteral("Xvfb did not report its display");
        return;
    }
    // Must come before xfwm4 starts, because the child process inherits this environment.
    qputenv("DISPLAY", display);

    // No compositor: the frames are drawn straight onto the screen, as the screenshots show.
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(QStringLiteral("xfwm4"), {QStringLiteral("--compositor=off"),
                                                    QStringLiteral("--sm-client-disable")});
    if (!m_windowManager.waitForStarted(5000)) {
        m_failure = QStringLiteral("xfwm4 is not installed");
        return;
    }
    waited.restart();
    while (!windowManagerRuns(display) && waited.elapsed() < 10000) QThread::msleep(50);
    if (!windowManagerRuns(display)) m_failure = QStringLiteral("xfwm4 did not come up");
}

DesktopSession::~DesktopSession() {
    // The window manager is a client of the X server, so it is stopped first. Each process gets
    // five seconds to end by itself before it is killed.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() != QProcess::Running) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
    }
}
