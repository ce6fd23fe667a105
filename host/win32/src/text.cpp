// UTF-16 to UTF-8 conversion and the command line, with Windows' rules.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "layer.h"

namespace win32_layer {

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf16(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(char16_t(0xD800 + (code >> 10)));
        out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(char16_t(code));
    }
}

bool isSeparator(char16_t c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

std::u16string decodeArgument(const std::string& bytes) {
    std::u16string out;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (data[i + k] & 0x3F);
        }
        // Overlong forms and values past U+10FFFF are not text. An encoded surrogate is kept
        // as that surrogate, so it stays as invalid in UTF-16 as it was in the bytes.
        if (valid &&
            ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))))
            valid = false;
        if (valid) {
            appendUtf16(out, code);
            i += length;
        } else {
            // A byte that is not UTF-8 becomes a lone low surrogate (U+DC80..U+DCFF): the
            // argument keeps its place, and a strict conversion back fails on it.
            out.push_back(char16_t(0xDC00 + lead));
            ++i;
        }
    }
    return out;
}

std::u16string quoteArgument(const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return argument;
    std::u16string quoted = u"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == u'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            // Backslashes before the closing quote are doubled so they stay backslashes.
            quoted.append(backslashes * 2, u'\\');
            break;
        }
        if (argument[i] == u'"') {
            quoted.append(backslashes * 2 + 1, u'\\');
            quoted.push_back(u'"');
        } else {
            quoted.append(backslashes, u'\\');
            quoted.push_back(argument[i]);
        }
    }
    quoted.push_back(u'"');
    return quoted;
}

std::u16string buildCommandLine(const std::vector<std::string>& arguments) {
    std::u16string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::u16string argument = decodeArgument(arguments[i]);
        if (i > 0) {
            line.push_back(u' ');
            line += quoteArgument(argument);
            continue;
        }
        // The program name is read up to the next quote, without escapes: it is quoted only
        // when it holds a separator, and it cannot hold a quote (Windows file names do not).
        std::u16string name;
        for (char16_t c : argument)
            if (c != u'"') name.push_back(c);
        if (name.empty() || name.find_first_of(u" \t") != std::u16string::npos)
            line += u"\"" + name + u"\"";
        else
            line += name;
    }
    return line;
}

std::vector<std::u16string> splitCommandLine(const std::u16string& line) {
    std::vector<std::u16string> arguments;
    size_t i = 0;
    const size_t size = line.size();

    // The program name: up to the closing quote when it starts with one, else up to the first
    // separator; backslashes and quotes have no other meaning in it.
    std::u16string name;
    if (i < size && line[i] == u'"') {
        ++i;
        while (i < size && line[i] != u'"') name.push_back(line[i++]);
        if (i < size) ++i;
    } else {
        while (i < size && !isSeparator(line[i])) name.push_back(line[i++]);
    }
    arguments.push_back(name);

    for (;;) {
        while (i < size && isSeparator(line[i])) ++i;
        if (i >= size) break;
        std::u16string argument;
        bool quoted = false;
        while (i < size && (quoted || !isSeparator(line[i]))) {
            if (line[i] == u'\\') {
                size_t backslashes = 0;
                while (i < size && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < size && line[i] == u'"') {
                    // 2n backslashes and a quote: n backslashes, and the quote delimits;
                    // 2n+1: n backslashes and a literal quote.
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2) {
                        argument.push_back(u'"');
                        ++i;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
            } else if (line[i] == u'"') {
                ++i;
                if (quoted && i < size && line[i] == u'"') {
                    // Two quotes inside a quoted part: one literal quote, and the quoted part
                    // ends there.
                    argument.push_back(u'"');
                    ++i;
                    quoted = false;
                } else {
                    quoted = !quoted;
                }
            } else {
                argument.push_back(line[i++]);
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::vector<std::string> processArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\0', start);
        if (end == std::string::npos) end = content.size();
        arguments.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

std::u16string& processCommandLine() {
    static std::u16string line = buildCommandLine(processArguments());
    return line;
}

}  // namespace win32_layer

using namespace win32_layer;

extern "C" {

LPWSTR WINAPI GetCommandLineW(void) {
    return processCommandLine().data();
}

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* num_args) {
    if (!num_args) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments;
    if (!command_line || !*command_line) {
        // An empty command line stands for the program alone.
        const std::vector<std::string> own = processArguments();
        arguments.push_back(decodeArgument(own.empty() ? std::string() : own.front()));
    } else {
        arguments = splitCommandLine(command_line);
    }

    // One block, pointers first and the texts after them, freed with LocalFree.
    size_t textUnits = 0;
    for (const auto& argument : arguments) textUnits += argument.size() + 1;
    const size_t pointerBytes = (arguments.size() + 1) * sizeof(LPWSTR);
    auto* block =
        static_cast<unsigned char*>(std::malloc(pointerBytes + textUnits * sizeof(WCHAR)));
    if (!block) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* pointers = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + pointerBytes);
    for (size_t i = 0; i < arguments.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, arguments[i].data(), arguments[i].size() * sizeof(WCHAR));
        text += arguments[i].size();
        *text++ = 0;
    }
    pointers[arguments.size()] = nullptr;
    *num_args = int(arguments.size());
    return pointers;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide_text, int wide_length,
                               LPSTR multi_byte_text, int multi_byte_size, LPCSTR default_char,
                               LPBOOL used_default_char) {
    // Linux speaks UTF-8 only, so the ANSI code page is UTF-8 too.
    if (code_page != CP_UTF8 && code_page != CP_ACP) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~DWORD(WC_ERR_INVALID_CHARS)) {
        setLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!wide_text || wide_length == 0 || wide_length < -1 || multi_byte_size < 0 || default_char ||
        used_default_char) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = wide_length == -1 ? wcslen(wide_text) + 1 : size_t(wide_length);
    std::string out;
    out.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        char32_t code = wide_text[i];
        if (isHighSurrogate(char16_t(code)) && i + 1 < length && isLowSurrogate(wide_text[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide_text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(char16_t(code)) || isLowSurrogate(char16_t(code))) {
            if (flags & WC_ERR_INVALID_CHARS) {
                setLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    if (multi_byte_size == 0) return int(out.size());
    if (!multi_byte_text) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (out.size() > size_t(multi_byte_size)) {
        setLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multi_byte_text, out.data(), out.size());
    return int(out.size());
}

}  // extern "C"
