#pragma once

// The C runtime's descriptor functions, and freopen_s (from stdio.h on Windows), for Linux
// builds. "CONOUT$" and "CONIN$" name the console: the terminal the process has.

#include <stdio.h>

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

int _dup2(int source, int destination);
int _fileno(FILE* stream);
errno_t freopen_s(FILE** result, const char* file_name, const char* mode, FILE* stream);

#ifdef __cplusplus
}
#endif
