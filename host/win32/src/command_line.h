#pragma once

// The command line of the process, kept as Windows keeps it: the Linux arguments, each
// quoted so that CommandLineToArgvW splits the line back into exactly those arguments.

#include <string>
#include <vector>

namespace win32_layer {

// UTF-8 bytes to UTF-16. Bytes that are not UTF-8 become lone surrogates, so the argument
// keeps its place and a strict conversion back to UTF-8 fails on it.
std::u16string decodeArgument(const std::string& bytes);

// The argument as Windows' splitting rules read it back unchanged.
std::u16string quoteArgument(const std::u16string& argument);

// The whole line: the program name, then every argument quoted where needed.
std::u16string buildCommandLine(const std::vector<std::string>& arguments);

// Windows' splitting rules; the first element is the program name.
std::vector<std::u16string> splitCommandLine(const std::u16string& line);

// The process's own arguments, program name first.
std::vector<std::string> processArguments();

}  // namespace win32_layer
