#pragma once

#include <string>

#include <windows.h>

// Text in the system's wide character (UTF-16 on Windows and in the Linux layer).
using WideString = std::basic_string<WCHAR>;
