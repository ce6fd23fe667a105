// The program's start on Linux: hands the command line to wWinMain as the C runtime does on
// Windows (the text after the program name), then ends the widget application the layer made.

#include <windows.h>

#include "layer.h"

int main(int, char**) {
    LPWSTR line = GetCommandLineW();
    // Past the program name (quoted or not) and the separators after it.
    if (*line == u'"') {
        ++line;
        while (*line && *line != u'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != u' ' && *line != u'\t') ++line;
    }
    while (*line == u' ' || *line == u'\t') ++line;
    const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, line, SW_SHOWDEFAULT);
    win32_layer::shutdownApplication();
    return result;
}
