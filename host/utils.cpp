/*
 * Start-up helpers for the console and the command line. Arguments are split as wide text, then
 * converted one by one to UTF-8 for the engine's entry point.
 */
#include "utils.h"

#include <io.h>
#include <shellapi.h>
#include <stdio.h>
#include <wchar.h>

#include <iostream>

#include <engine/embedding.h>

void OpenDebugConsole() {
    // Fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole()) return;
    FILE* unused;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    EngineResyncOutputStreams();
}

std::vector<std::string> CollectProgramArguments() {
    int argc;
    WCHAR** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // A failed split looks the same to the caller as no arguments.
    if (argv == nullptr) return std::vector<std::string>();

    std::vector<std::string> command_line_arguments;
    // The first element is the program itself.
    for (int i = 1; i < argc; i++) command_line_arguments.push_back(WideToUtf8(argv[i]));

    // One block holds the array and its strings, so a single call frees both, after the copies are
    // made.
    LocalFree(argv);
    return command_line_arguments;
}

std::string WideToUtf8(const WCHAR* text) {
    if (text == nullptr) return std::string();
    // The size counts the terminating NUL.
    const int target_length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // 0 is a failed conversion, 1 is just the terminator of an empty text.
    if (target_length == 0 || target_length == 1) return std::string();
    const int input_length = static_cast<int>(wcslen(text));
    // For "hé" the size is 4 (1 + 2 + the NUL), so the string gets 3 bytes. The second call is
    // given an explicit input length and therefore writes no terminator.
    std::string utf8_string(target_length - 1, '\0');
    const int converted_length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, input_length, utf8_string.data(),
                            target_length - 1, nullptr, nullptr);
    if (converted_length == 0) return std::string();
    return utf8_string;
}
