// The user's light/dark app theme as the registry value Windows keeps it in, and the
// window manager's dark frame.

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

#include <dwmapi.h>

#include "layer.h"

#include <xcb/xcb.h>

namespace win32_layer {

namespace {

constexpr char16_t kPersonalizeKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr char16_t kAppsUseLightTheme[] = u"AppsUseLightTheme";

bool sameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The desktop's own answer (GNOME's color-scheme), once it has come. It is asked without
// waiting, after the first frame is on screen: asking starts helper processes.
struct DesktopScheme {
    bool asking = false;
    std::optional<DWORD> light;
};

DesktopScheme& desktopScheme() {
    static DesktopScheme scheme;
    return scheme;
}

// 1 for a light desktop, 0 for a dark one, nothing when the desktop does not say (or has not
// said yet). DAVAVI_COLOR_SCHEME ("light", "dark", or "none" for a desktop without the
// setting) decides first, as it does for the application's own theme; then GTK_THEME and
// GNOME's setting.
std::optional<DWORD> knownSetting(bool* final) {
    *final = true;
    const QByteArray forced = qgetenv("DAVAVI_COLOR_SCHEME");
    if (forced == "dark") return 0;
    if (forced == "light") return 1;
    if (forced == "none") return std::nullopt;
    const QByteArray gtkTheme = qgetenv("GTK_THEME");
    if (!gtkTheme.isEmpty()) return gtkTheme.endsWith(":dark") ? 0 : 1;
    *final = false;
    return std::nullopt;
}

std::optional<DWORD> appsUseLightTheme() {
    bool final = false;
    const std::optional<DWORD> known = knownSetting(&final);
    return final ? known : desktopScheme().light;
}

}  // namespace

void askDesktopScheme() {
    bool final = false;
    knownSetting(&final);
    DesktopScheme& scheme = desktopScheme();
    if (final || scheme.asking || !QCoreApplication::instance()) return;
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        static bool said = false;
        if (!said) qInfo("The desktop's light or dark setting cannot be read: no gsettings");
        said = true;
        return;
    }
    scheme.asking = true;
    auto* query = new QProcess(QCoreApplication::instance());
    // The query ends with the program: the kernel ends it should the program die, and it is
    // killed before the application object goes (QProcess would warn that it still runs).
    const pid_t program = ::getpid();
    query->setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != program) ::_exit(0);
    });
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, query, [query] {
        query->kill();
        query->waitForFinished(1000);
    });
    QObject::connect(query, &QProcess::finished, query,
                     [query](int exitCode, QProcess::ExitStatus status) {
                         DesktopScheme& scheme = desktopScheme();
                         scheme.asking = false;
                         query->deleteLater();
                         std::optional<DWORD> light;
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             const QByteArray answer = query->readAllStandardOutput();
                             if (answer.contains("prefer-dark")) light = 0;
                             if (answer.contains("prefer-light") || answer.contains("default"))
                                 light = 1;
                         }
                         if (light == scheme.light) return;
                         scheme.light = light;
                         // As Windows tells its windows when the user switches between light and
                         // dark.
                         for (LayerWindow* window : topLevelWindows())
                             SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
                     });
    query->start(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                  QStringLiteral("color-scheme")});
}

void applyDarkFrame(LayerWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const auto xid = xcb_window_t(window->winId());
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t variant = atom("_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char* value = window->darkFrame ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, variant, utf8, 8,
                        uint32_t(std::strlen(value)), value);
    xcb_flush(connection);
}

}  // namespace win32_layer

using namespace win32_layer;

extern "C" {

LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags, LPDWORD type,
                            PVOID data, LPDWORD data_size) {
    if (key != HKEY_CURRENT_USER || !sub_key || !value ||
        !sameIgnoringCase(sub_key, kPersonalizeKey) || !sameIgnoringCase(value, kAppsUseLightTheme))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<DWORD> light = appsUseLightTheme();
    if (!light) return ERROR_FILE_NOT_FOUND;
    if (!(flags & RRF_RT_REG_DWORD)) return ERROR_UNSUPPORTED_TYPE;
    if (type) *type = REG_DWORD;
    if (!data_size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *data_size = sizeof(DWORD);
        return ERROR_SUCCESS;
    }
    if (*data_size < sizeof(DWORD)) {
        *data_size = sizeof(DWORD);
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, &*light, sizeof(DWORD));
    *data_size = sizeof(DWORD);
    return ERROR_SUCCESS;
}

HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    LayerWindow* target = layerWindowOf(window);
    if (!target) return E_HANDLE;
    if (attribute != DWMWA_USE_IMMERSIVE_DARK_MODE || !value || size != sizeof(BOOL))
        return E_INVALIDARG;
    target->darkFrame = *static_cast<const BOOL*>(value) ? TRUE : FALSE;
    applyDarkFrame(target);
    return S_OK;
}

HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size) {
    LayerWindow* target = layerWindowOf(window);
    if (!target) return E_HANDLE;
    if (attribute != DWMWA_USE_IMMERSIVE_DARK_MODE || !value || size != sizeof(BOOL))
        return E_INVALIDARG;
    *static_cast<BOOL*>(value) = target->darkFrame;
    return S_OK;
}

}  // extern "C"
