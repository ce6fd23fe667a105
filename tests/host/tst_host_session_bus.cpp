// Finding the session bus that a launcher left on the X display, before the application
// starts, so that libdbus does not have to run dbus-launch for it.

#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "layer.h"

namespace {

QByteArray machineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) return file.readLine(64).trimmed();
    }
    return {};
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const QByteArray& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A bus launcher as dbus-launch is one on the display: a window that owns the selection of
// a user's bus on this machine and carries the bus's address.
class Launcher {
public:
    // A null address: the window carries none.
    Launcher(const QByteArray& display, const QByteArray& user, const QByteArray& address)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        if (!address.isNull()) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
                                atomNamed(m_connection, "_DBUS_SESSION_BUS_ADDRESS"),
                                XCB_ATOM_STRING, 8, uint32_t(address.size()), address.constData());
        }
        m_selection =
            atomNamed(m_connection, "_DBUS_SESSION_BUS_SELECTION_" + user + '_' + machineId());
        // A selection changes owner at a time the server has given out, not at "now".
        xcb_set_selection_owner(m_connection, m_window, m_selection, serverTime());
        m_owns = owner() == m_window;
    }

    ~Launcher() {
        if (m_owns) xcb_set_selection_owner(m_connection, XCB_NONE, m_selection, serverTime());
        xcb_disconnect(m_connection);
    }

    bool owns() const { return m_owns; }

private:
    // The time of a property change on the window: an empty append to its name.
    xcb_timestamp_t serverTime() {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time =
                notify ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (notify) return time;
        }
        return XCB_CURRENT_TIME;
    }

    xcb_window_t owner() const {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr),
            &std::free);
        return reply ? reply->owner : xcb_window_t(XCB_NONE);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    bool m_owns = false;
};

}  // namespace

class HostSessionBusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void theAddressOnTheDisplayIsTaken_data();
    void theAddressOnTheDisplayIsTaken();
    void withoutADisplayNothingIsLookedFor();

private:
    QProcess m_server;
    QByteArray m_display;
};

void HostSessionBusTest::initTestCase() {
    // -noreset: between the cases no client stays connected, and the server must not start
    // over then (which drops the connections being made).
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-noreset"), QStringLiteral("-displayfd"), QStringLiteral("1"),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(m_server.waitForStarted(5000), "Xvfb is not installed");
    // Its display's number, once it takes connections.
    QElapsedTimer waited;
    waited.start();
    while (!m_server.canReadLine() && waited.elapsed() < 10000) m_server.waitForReadyRead(200);
    QVERIFY2(m_server.canReadLine(), "Xvfb did not report its display");
    m_display = ':' + m_server.readLine().trimmed();
    QVERIFY(m_display.size() > 1);
}

void HostSessionBusTest::cleanupTestCase() {
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) m_server.kill();
}

// Each case starts from a session that names no bus, whatever the test was started in.
void HostSessionBusTest::init() {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void HostSessionBusTest::theAddressOnTheDisplayIsTaken_data() {
    // The launcher's user (none: no launcher) and the address it publishes (null: none).
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray me = getpwuid(getuid())->pw_name;
    const QByteArray address = "unix:path=/tmp/dbus-test,guid=0123456789abcdef";
    // dbus-launch stores the address with its terminating zero.
    QTest::newRow("the launcher's address")
        << me << QByteArray(address + '\0') << QByteArray() << address;
    QTest::newRow("without the terminating zero") << me << address << QByteArray() << address;
    QTest::newRow("no launcher on the display")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("a launcher without an address")
        << me << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("an empty address") << me << QByteArray(1, '\0') << QByteArray() << QByteArray();
    QTest::newRow("another user's bus") << me + "-other" << address << QByteArray() << QByteArray();
    QTest::newRow("the session names its bus")
        << me << address << QByteArray("unix:path=/run/given")
        << QByteArray("unix:path=/run/given");
}

void HostSessionBusTest::theAddressOnTheDisplayIsTaken() {
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, published);
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, expected);
    if (machineId().size() != 32) QSKIP("this machine has no machine id, as libdbus needs one");

    qputenv("DISPLAY", m_display);
    if (!given.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", given);
    std::optional<Launcher> launcher;
    if (!user.isEmpty()) {
        launcher.emplace(m_display, user, published);
        QVERIFY(launcher->owns());
    }

    win32_layer::findSessionBusOnDisplay();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
}

void HostSessionBusTest::withoutADisplayNothingIsLookedFor() {
    if (machineId().size() != 32) QSKIP("this machine has no machine id, as libdbus needs one");
    const Launcher launcher(m_display, getpwuid(getuid())->pw_name,
                            QByteArray("unix:path=/tmp/dbus-test"));
    QVERIFY(launcher.owns());
    qunsetenv("DISPLAY");
    win32_layer::findSessionBusOnDisplay();
    QVERIFY(!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
}

QTEST_GUILESS_MAIN(HostSessionBusTest)
#include "tst_host_session_bus.moc"
