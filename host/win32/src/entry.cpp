// The program's start on Linux: hands the command line to wWinMain as the C runtime does on
// Windows (the text after the program name), then ends the widget application the layer made.

#include <windows.h>

#include <malloc.h>

#include "layer.h"

int main(int, char**) {
    // One heap for all of the program's threads. Besides the first they allocate little
    // (Qt's X event reader and drawing pool, the bus, the icon's and the fonts' loading),
    // yet each would get an arena of its own, whose freed pages no other thread reuses:
    // the fonts' loading alone left over half a megabyte so.
    mallopt(M_ARENA_MAX, 1);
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
