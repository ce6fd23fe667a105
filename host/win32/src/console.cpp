// Consoles, the debugger check and the C runtime's stream functions. On Linux the console
// of a process is the terminal it runs in: attaching succeeds when the parent left one on the
// standard streams, and opening one finds the controlling terminal.

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include <io.h>

#include "layer.h"

namespace {

enum class Console { None, Attached, Allocated };
Console g_console = Console::None;

const char* consoleDevice = "/dev/tty";

const char* mapFileName(const char* name) {
    if (name && (strcasecmp(name, "CONOUT$") == 0 || strcasecmp(name, "CONIN$") == 0))
        return consoleDevice;
    return name;
}

}  // namespace

extern "C" {

BOOL WINAPI AttachConsole(DWORD process_id) {
    if (g_console != Console::None) {
        win32_layer::setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO)) {
        g_console = Console::Attached;
        return TRUE;
    }
    win32_layer::setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL WINAPI AllocConsole(void) {
    if (g_console != Console::None) {
        win32_layer::setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const int terminal = open(consoleDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        win32_layer::setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    close(terminal);
    g_console = Console::Allocated;
    return TRUE;
}

BOOL WINAPI FreeConsole(void) {
    g_console = Console::None;
    return TRUE;
}

BOOL WINAPI IsDebuggerPresent(void) {
    // A debugger traces the process; the kernel names the tracer in the status file.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    }
    return FALSE;
}

int _dup2(int source, int destination) {
    return dup2(source, destination) < 0 ? -1 : 0;
}

int _fileno(FILE* stream) {
    return fileno(stream);
}

errno_t freopen_s(FILE** result, const char* file_name, const char* mode, FILE* stream) {
    FILE* reopened = std::freopen(mapFileName(file_name), mode, stream);
    if (result) *result = reopened;
    return reopened ? 0 : (errno ? errno : EINVAL);
}

}  // extern "C"
