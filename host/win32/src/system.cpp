// Errors, modules, icons and cursors, COM.

#include <objbase.h>

#include <strings.h>

#include <cstring>
#include <string>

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

}  // namespace

namespace win32_layer {

void setLastError(DWORD error) {
    t_lastError = error;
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
    return resourceToken(icon_name, 0x10000);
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
