// Errors, modules, icons and cursors, COM.

#include <objbase.h>

#include <strings.h>

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "layer.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;
thread_local int t_comInitialisations = 0;

// Module handles: the program itself, and User32, whose functions the layer provides.
char g_programModule;
char g_user32Module;

HMODULE programModule() {
    return reinterpret_cast<HMODULE>(&g_programModule);
}
HMODULE user32Module() {
    return reinterpret_cast<HMODULE>(&g_user32Module);
}

// Icons and cursors are resources of the program on Windows; here they are tokens that
// stand for the resource asked for.
HICON resourceToken(LPCWSTR name, uintptr_t base) {
    return reinterpret_cast<HICON>(base + (IS_INTRESOURCE(name) ? uintptr_t(name) : 0xFFFF));
}

// The program's icon resources. On Windows they are compiled into the program file; here
// they are in Qt's resource system, one .ico file per resource number
// (":/win32/icon/<number>.ico"). A handle stands for one number and is shared, as Windows
// shares the icons it loads from a module; its images are read once a window that shows
// them is made (a handle may be had before the application that draws exists).
struct ProgramIcon {
    QString path;
    std::shared_future<QList<QImage>> reading;
    std::optional<QIcon> images;
};

// The largest image a window's icon is shown at. Windows loads a window's icons at the
// system's icon sizes (16 and 32 pixels, 48 in the task switcher); the 256-pixel image of a
// group is for the file manager's large views, which a window never uses, and decoding it
// cost a quarter of a megabyte at every start, twice over once it became a pixmap.
constexpr int kLargestWindowIcon = 48;

// An icon group holds each size in several colour depths; the deepest of each is kept, as
// QIcon keeps it when it opens the file itself.
QList<QImage> readIconGroup(const QString& path) {
    const auto depthOf = [](const QImage& image) {
        return image.text(QStringLiteral("_q_icoOrigDepth")).toInt();
    };
    QImageReader reader(path);
    QList<QImage> images;
    const int count = reader.imageCount();
    for (int at = 0; at < count && reader.jumpToImage(at); ++at) {
        const QSize size = reader.size();
        if (size.width() > kLargestWindowIcon || size.height() > kLargestWindowIcon) continue;
        const QImage image = reader.read();
        if (image.isNull()) continue;
        auto same = std::find_if(images.begin(), images.end(),
                                 [&](const QImage& kept) { return kept.size() == image.size(); });
        if (same == images.end())
            images.append(image);
        else if (depthOf(image) >= depthOf(*same))
            *same = image;
    }
    return images;
}

std::map<uintptr_t, ProgramIcon>& programIcons() {
    static auto* icons = new std::map<uintptr_t, ProgramIcon>();
    return *icons;
}

ProgramIcon* programIcon(LPCWSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t number = uintptr_t(name);
    auto it = programIcons().find(number);
    if (it == programIcons().end()) {
        const QString path = QStringLiteral(":/win32/icon/%1.ico").arg(number);
        if (!QFile::exists(path)) return nullptr;
        it = programIcons().emplace(number, ProgramIcon{path, {}, std::nullopt}).first;
    }
    return &it->second;
}

}  // namespace

namespace win32_layer {

void setLastError(DWORD error) {
    t_lastError = error;
}

namespace {

ProgramIcon* programIconOf(HICON icon) {
    for (auto& [number, entry] : programIcons())
        if (reinterpret_cast<HICON>(&entry) == icon) return &entry;
    return nullptr;
}

void finishReadingIcons() {
    for (auto& [number, entry] : programIcons())
        if (entry.reading.valid()) entry.reading.wait();
}

}  // namespace

void startReadingIcon(HICON icon) {
    ProgramIcon* entry = programIconOf(icon);
    if (!entry || entry->images || entry->reading.valid()) return;
    entry->reading = std::async(std::launch::async, readIconGroup, entry->path).share();
    static bool waitedForAtTheEnd = false;
    if (!std::exchange(waitedForAtTheEnd, true)) qAddPostRoutine(finishReadingIcons);
}

const QIcon* iconOf(HICON icon) {
    ProgramIcon* entry = programIconOf(icon);
    if (!entry) return nullptr;
    if (!entry->images) {
        startReadingIcon(icon);
        // Pixmaps are made on the thread that draws.
        QIcon images;
        for (const QImage& image : entry->reading.get())
            images.addPixmap(QPixmap::fromImage(image));
        entry->images = images;
        entry->reading = {};
    }
    return &*entry->images;
}

}  // namespace win32_layer

extern "C" {

DWORD WINAPI GetLastError(void) {
    return t_lastError;
}

void WINAPI SetLastError(DWORD error) {
    t_lastError = error;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name) {
    if (!module_name) return programModule();
    std::u16string name(module_name);
    for (auto& c : name)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (name == u"user32.dll" || name == u"user32") return user32Module();
    t_lastError = ERROR_MOD_NOT_FOUND;
    return nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name) {
    if (file_name &&
        (strcasecmp(file_name, "User32.dll") == 0 || strcasecmp(file_name, "User32") == 0))
        return user32Module();
    t_lastError = ERROR_MOD_NOT_FOUND;
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name) {
    if (module == user32Module() && proc_name &&
        std::strcmp(proc_name, "EnableNonClientDpiScaling") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&EnableNonClientDpiScaling));
    t_lastError = ERROR_PROC_NOT_FOUND;
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    return module == user32Module() || module == programModule();
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR icon_name) {
    // The system's own icons stay tokens: nothing here draws them.
    if (instance != programModule()) return resourceToken(icon_name, 0x10000);
    ProgramIcon* icon = programIcon(icon_name);
    if (!icon) {
        t_lastError = ERROR_RESOURCE_NAME_NOT_FOUND;
        return nullptr;
    }
    return reinterpret_cast<HICON>(icon);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name) {
    return resourceToken(cursor_name, 0x20000);
}

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD co_init) {
    return t_comInitialisations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize(void) {
    if (t_comInitialisations > 0) --t_comInitialisations;
}

}  // extern "C"
