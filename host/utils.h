#pragma once

#include <string>
#include <vector>

#include <windows.h>

// Opens a console window for the process and points the standard streams, the host's and the
// engine's, at it.
void OpenDebugConsole();

// The program's command-line arguments after the program name, as UTF-8, one entry per
// argument (an argument that cannot be converted is an empty entry).
std::vector<std::string> CollectProgramArguments();

// Converts NUL-terminated UTF-16 text to UTF-8. Null, empty or invalid text (an unpaired
// surrogate) gives the empty string.
std::string WideToUtf8(const WCHAR* text);
