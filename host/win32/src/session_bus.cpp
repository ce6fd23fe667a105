// The desktop session's bus, found and opened before the first widget asks for it.
//
// Qt's accessibility bridge opens the session bus when the first widget changes, and waits
// for it. Where the session names no bus (DBUS_SESSION_BUS_ADDRESS), libdbus looks for one
// on the X display by running dbus-launch, which reads the address a bus's launcher left
// there, or starts a bus if there is none. Running it means forking this process, after
// which every page the program writes faults once more; together that holds up the first
// frame by tens of milliseconds.

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QThreadPool>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include <xcb/xcb.h>

#include "layer.h"

namespace win32_layer {

namespace {

// The machine's id, as libdbus reads it.
QByteArray machineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray id = file.readLine(64).trimmed();
        if (id.size() == 32) return id;
    }
    return {};
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The address that the launcher of this user's bus on this machine left on the display: the
// owner of the selection "_DBUS_SESSION_BUS_SELECTION_<user>_<machine id>" carries it in its
// property "_DBUS_SESSION_BUS_ADDRESS". This is what dbus-launch reads first.
std::optional<QByteArray> addressOnDisplay(xcb_connection_t* connection) {
    const passwd* user = getpwuid(getuid());
    const QByteArray machine = machineId();
    if (!user || machine.isEmpty()) return std::nullopt;
    const xcb_atom_t selection = atomNamed(
        connection, "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine);
    const xcb_atom_t property = atomNamed(connection, "_DBUS_SESSION_BUS_ADDRESS");
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE) return std::nullopt;

    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_NONE);
    std::free(owner);
    if (window == XCB_NONE) return std::nullopt;

    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_STRING, 0, 1024),
        nullptr);
    std::optional<QByteArray> address;
    if (reply && reply->format == 8 && reply->bytes_after == 0) {
        QByteArray text(static_cast<const char*>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));
        // The launcher stores it with its terminating zero.
        if (const qsizetype end = text.indexOf('\0'); end >= 0) text.truncate(end);
        if (!text.isEmpty()) address = text;
    }
    std::free(reply);
    return address;
}

}  // namespace

void findSessionBusOnDisplay() {
    // The environment is changed only here, while the program has no other thread yet.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        // Without it, libdbus goes on as before: dbus-launch finds or starts the bus.
        if (const std::optional<QByteArray> address = addressOnDisplay(connection))
            qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
    }
    xcb_disconnect(connection);
}

void connectSessionBusAside() {
    static bool started = false;
    if (started) return;
    started = true;
    // Only the desktop platforms have the bridge; elsewhere (offscreen) nothing opens the bus
    // at start, and nothing should.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return;
    // The bridge then gets this same connection, ready or on its way. The application waits
    // for the pool's tasks when it ends.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

}  // namespace win32_layer
