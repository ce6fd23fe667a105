// l10n_gen DATA_DIR OUT_DIR CODE...
//
// Builds the language tables of the application from their text tables. DATA_DIR holds
// keys.json (every key of the localization interface with the kinds of its arguments) and one
// <code>.json per language (key -> text; a text with arguments marks their places with {1},
// {2} and {3}). OUT_DIR receives:
//   app_localizations_keys.inc       the key members of AppLocalizations, pure virtual
//   app_localizations_<code>.h/.cpp  one table class per language, derived from AppLocalizations
//   app_localizations_tables.h/.cpp  the tables in the order of CODE..., each with its factory
//   app_localizations_key_calls.inc  one call per key, for the tests that walk every table
//
// Turkish is the template language: every table answers every key, and a key with arguments
// has the same argument places as its Turkish text. A missing file, a missing or unknown key,
// or differing argument places end the run with exit code 1 and one message per fault, so a
// broken table never reaches the application. Files whose content did not change are left
// untouched, so a change to one language recompiles only that language.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Its texts set the argument places the other languages are compared with; main refuses a run that
// does not list it.
const std::string kTemplateLanguage = "tr";
// Named here because English is held to the full set of arguments even for the keys in
// kMayOmitArgument.
const std::string kEnglish = "en";

// The three messages that the English and Turkish tables end with the failure's text; the
// other languages give a fixed sentence without it.
const std::set<std::string> kMayOmitArgument = {"couldNotAddProduct", "couldNotCreateOrder",
                                                "couldNotRemoveProduct"};

// Names a key cannot take: the interface's own members.
const std::set<std::string> kReservedNames = {"of", "delegate", "supportedLanguageCodes"};

// C++ keywords and Qt's keyword macros; a key named like one gets a trailing underscore.
// clang-format off
const std::set<std::string> kKeywords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    "emit", "signals", "slots", "foreach", "forever"};
// clang-format on

enum class Kind { Integer, Text };

// One message of the interface. The name is the spelling in the JSON files and in error messages,
// the member the spelling in generated C++; they differ for a keyword, where "delete" becomes
// "delete_". The argument at index i is the one a text marks with {i+1}.
struct Key {
    std::string name;
    std::string member;  // the C++ member name
    std::vector<Kind> arguments;
};

// Either a literal or an argument place, as isPlace says; the other field keeps its default.
struct Piece {
    bool isPlace = false;
    std::string literal;
    int place = 0;  // 1-based
};

// One text table after reading. The texts are stored under key names, not member names, and hold
// just the entries that are known keys with string values.
struct Language {
    std::string code;
    std::string className;
    std::map<std::string, std::string> texts;
};

// Faults from all reading and checking steps collect here, so that one run can report many of
// them. main generates nothing unless this is empty.
std::vector<std::string> errors;

void fail(const fs::path& file, const std::string& message) {
    errors.push_back(file.string() + ": " + message);
}

void failKey(const fs::path& file, const std::string& key, const std::string& message) {
    errors.push_back(file.string() + ": key \"" + key + "\": " + message);
}

// Reads a JSON file whose top level is an object and reports keys that appear twice in it
// (the JSON reader would silently keep the last one and lose a translation).
bool readObject(const fs::path& file, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file, "missing file");
        return false;
    }
    std::set<std::string> seen;
    std::vector<std::string> duplicates;
    // Keys of the outermost object arrive at depth 1; keys of nested objects are ignored, since
    // the same name may occur in several of them.
    Json::parser_callback_t onEvent = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string key = parsed.get<std::string>();
            if (!seen.insert(key).second) duplicates.push_back(key);
        }
        // Returning false would drop the element from the parsed result; this callback only
        // watches.
        return true;
    };
    // A syntax error becomes a recorded fault, so that the remaining files can still be read and
    // reported in the same run.
    try {
        out = Json::parse(in, onEvent);
    } catch (const Json::exception& e) {
        fail(file, std::string("not valid JSON: ") + e.what());
        return false;
    }
    if (!out.is_object()) {
        fail(file, "the top level must be an object");
        return false;
    }
    // Duplicates are reported only once the file has proved to be a valid object. The result is
    // false although out is filled, and callers then leave out unused.
    for (const std::string& key : duplicates) failKey(file, key, "appears more than once");
    return duplicates.empty();
}

// A lower-case letter or underscore must come first, then letters, digits and underscores: "item2"
// passes, "Item" and "2items" do not. The test for an empty name comes first because name[0] is
// read next.
bool isIdentifier(const std::string& name) {
    if (name.empty() || !(std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// The code becomes part of file names and a class name, so only two or three lower-case letters
// pass: "tr" does, "pt-BR" does not.
bool isLanguageCode(const std::string& code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Reads the interface description. The ordered JSON type keeps the keys as the file lists them,
// and that order carries through to the generated declarations. After a fault the list may be
// incomplete, which is harmless because main then reads no language.
std::vector<Key> readKeys(const fs::path& file, std::set<std::string>& englishOnly) {
    std::vector<Key> keys;
    Json root;
    if (!readObject(file, root)) return keys;
    if (!root.contains("keys") || !root["keys"].is_object()) {
        fail(file, "needs an object \"keys\" (key -> list of argument kinds)");
        return keys;
    }
    for (const auto& [name, kinds] : root["keys"].items()) {
        // Only the member gets the underscore; the texts are still looked up by the unchanged
        // name.
        Key key{name, kKeywords.count(name) ? name + "_" : name, {}};
        if (!isIdentifier(name)) failKey(file, name, "is not a valid member name");
        if (kReservedNames.count(name)) failKey(file, name, "is a member of the interface itself");
        // Such a key is left out of the list altogether, as its parameters cannot be worked out.
        if (!kinds.is_array() || kinds.size() > 3) {
            failKey(file, name, "argument kinds must be a list of at most three kinds");
            continue;
        }
        for (const Json& kind : kinds) {
            // A kind that is not a string, such as 1, simply compares unequal to both names and
            // ends in the error, where dump() can print a value of whatever type.
            if (kind == "int")
                key.arguments.push_back(Kind::Integer);
            else if (kind == "text")
                key.arguments.push_back(Kind::Text);
            else
                failKey(file, name, "unknown argument kind " + kind.dump() + " (int or text)");
        }
        keys.push_back(std::move(key));
    }
    if (root.contains("englishOnly")) {
        // Built from the accepted keys, so a key rejected above for its argument kinds is unknown
        // here too.
        std::set<std::string> known;
        for (const Key& key : keys) known.insert(key.name);
        for (const Json& name : root["englishOnly"]) {
            // The type is tested first because get would throw on a value that is not a string.
            if (!name.is_string() || !known.count(name.get<std::string>()))
                fail(file, "englishOnly names an unknown key " + name.dump());
            else
                englishOnly.insert(name.get<std::string>());
        }
    }
    return keys;
}

// Splits a text with arguments into literal pieces and argument places. "{N}" with N a
// decimal number is a place; every other brace is literal.
std::vector<Piece> parseTemplate(const std::string& text) {
    // "Add {1} of {2}!" becomes five pieces: "Add ", place 1, " of ", place 2 and "!". Literal
    // text gathers in one string that is flushed before each place and at the end, so empty
    // literals are not stored.
    std::vector<Piece> pieces;
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // At least one digit and a closing brace are needed. The length limit admits up to
            // three digits, which keeps std::stoi in range: "{123}" is a place, "{1234}" stays
            // literal.
            if (j > i + 1 && j < text.size() && text[j] == '}' && j - i <= 4) {
                if (!literal.empty()) pieces.push_back({false, std::move(literal), 0});
                // A moved-from string has unspecified content, so it must be cleared before more
                // text is added.
                literal.clear();
                pieces.push_back({true, {}, std::stoi(text.substr(i + 1, j - i - 1))});
                i = j + 1;
                continue;
            }
        }
        // Only this one character is taken as literal, and the scan resumes right after it. "{{1}"
        // therefore gives a literal "{" followed by place 1.
        literal += text[i++];
    }
    if (!literal.empty()) pieces.push_back({false, std::move(literal), 0});
    return pieces;
}

// Keeps order and repetition, so comparing two of these lists also finds swapped or doubled
// arguments.
std::vector<int> placesOf(const std::vector<Piece>& pieces) {
    std::vector<int> places;
    for (const Piece& piece : pieces)
        if (piece.isPlace) places.push_back(piece.place);
    return places;
}

// For messages only: places 1 and 2 read "{1} {2}".
std::string describePlaces(const std::vector<int>& places) {
    if (places.empty()) return "none";
    std::string out;
    for (int place : places) out += (out.empty() ? "{" : " {") + std::to_string(place) + "}";
    return out;
}

// Loads one table and checks it against the keys in both directions. Faults are recorded rather
// than returned, and the language comes back with whatever was read, so that the other languages
// are still examined.
Language readLanguage(const fs::path& dataDir, const std::string& code,
                      const std::vector<Key>& keys) {
    Language language{code, "AppLocalizations", {}};
    // "tr" gives AppLocalizationsTr. The code is known to have at least two letters, since main
    // stops before this point on an invalid one.
    language.className += static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
    language.className += code.substr(1);
    const fs::path file = dataDir / (code + ".json");
    // Tested apart from readObject so that an absent language gets a message saying what is
    // needed.
    if (!fs::exists(file)) {
        fail(file, "missing language file: every UI language needs its text table");
        return language;
    }
    Json root;
    if (!readObject(file, root)) return language;

    std::set<std::string> known;
    for (const Key& key : keys) known.insert(key.name);
    for (const auto& [name, text] : root.items()) {
        if (!known.count(name)) {
            failKey(file, name, "unknown key (not in keys.json)");
        } else if (!text.is_string()) {
            failKey(file, name, "the text must be a JSON string");
        } else {
            language.texts[name] = text.get<std::string>();
        }
    }
    // Asks the JSON object and not the collected texts, so a key whose value is no string is
    // reported once, and not as missing too.
    for (const Key& key : keys) {
        if (!root.contains(key.name)) failKey(file, key.name, "missing key");
    }
    return language;
}

// Every language must insert the arguments at the places of the Turkish text, which itself
// must hold each argument once, in ascending order.
void checkPlaces(const fs::path& dataDir, const std::vector<Key>& keys,
                 const std::vector<Language>& languages) {
    // Points into the languages vector, which does not change while this function runs.
    const Language* turkish = nullptr;
    for (const Language& language : languages)
        if (language.code == kTemplateLanguage) turkish = &language;
    if (!turkish) return;

    for (const Key& key : keys) {
        // Texts of keys without arguments are not searched for places, and memberDefinition does
        // not split them either, so a "{1}" in one is plain text.
        if (key.arguments.empty()) continue;
        const auto templateText = turkish->texts.find(key.name);
        if (templateText == turkish->texts.end()) continue;  // reported as missing
        const std::vector<int> expected = placesOf(parseTemplate(templateText->second));
        // A key with two arguments needs exactly 1, 2. Holding the texts to this list also keeps
        // the place numbers within the argument list, which memberDefinition indexes without a
        // check of its own.
        std::vector<int> all;
        for (int i = 1; i <= static_cast<int>(key.arguments.size()); ++i) all.push_back(i);
        if (expected != all) {
            failKey(dataDir / (kTemplateLanguage + ".json"), key.name,
                    "the template must hold " + describePlaces(all) +
                        " once each, in order; it has " + describePlaces(expected));
            // With a wrong template there is nothing to compare with; going on would repeat its
            // fault for the other languages.
            continue;
        }
        for (const Language& language : languages) {
            if (language.code == kTemplateLanguage) continue;
            const auto text = language.texts.find(key.name);
            // A text that is absent has already been reported by readLanguage.
            if (text == language.texts.end()) continue;
            const std::vector<int> places = placesOf(parseTemplate(text->second));
            if (places == expected) continue;
            // The exception covers a text with no places at all. One that keeps some and drops
            // others is still a fault.
            if (places.empty() && kMayOmitArgument.count(key.name) && language.code != kEnglish)
                continue;
            failKey(dataDir / (language.code + ".json"), key.name,
                    "argument places " + describePlaces(places) +
                        " differ from the Turkish template's " + describePlaces(expected));
        }
    }
}

// Characters that would be invisible or confusing in the generated source are written as
// universal character names; everything else is kept as UTF-8 so the output stays readable.
bool writeAsEscape(char32_t c) {
    // No-break space, soft hyphen, zero-width characters, line separators, direction controls and
    // the byte order mark. All lie below 0x10000, so the four hexadecimal digits written by
    // cppString are enough.
    return c == 0x00A0 || c == 0x00AD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Turns UTF-8 text into a quoted C++ literal without a prefix; the callers add u or wrap it in
// QStringLiteral. ASCII is handled byte by byte, while longer sequences are decoded only to decide
// whether to escape them and are otherwise copied unchanged.
std::string cppString(const std::string& utf8) {
    std::string out = "\"";
    char previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            const char c = static_cast<char>(byte);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '?' && previous == '?') {
                out += "\\?";  // never a trigraph
            } else if (byte < 0x20 || byte == 0x7F) {
                char buffer[8];
                // An octal escape ends after three digits at the latest, so writing all three
                // keeps a following digit apart: byte 1 before the character 2 becomes \0012,
                // which reads as \001 and 2.
                std::snprintf(buffer, sizeof buffer, "\\%03o", byte);
                out += buffer;
            } else {
                out += c;
            }
            previous = c;
            ++i;
            continue;
        }
        // The JSON reader has checked the UTF-8; decode one sequence.
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t code = byte & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
        if (writeAsEscape(code)) {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(code));
            out += buffer;
        } else {
            out.append(utf8, i, length);
        }
        previous = 0;
        i += length;
    }
    return out + "\"";
}

std::string parameterList(const Key& key, const std::set<int>& used, bool named) {
    std::string out;
    for (size_t i = 0; i < key.arguments.size(); ++i) {
        if (i) out += ", ";
        out += key.arguments[i] == Kind::Integer ? "qint64" : "const QString&";
        const std::string name = "arg" + std::to_string(i + 1);
        if (named && used.count(static_cast<int>(i + 1)))
            out += " " + name;
        else if (named)
            out += " /*" + name + "*/";
        else
            out += " " + name;
    }
    return out;
}

// Shared by the interface and the table classes, so that their signatures match and each override
// finds its pure virtual member. The caller adds what goes before and after.
std::string memberDeclaration(const Key& key) {
    return "QString " + key.member + "(" + parameterList(key, {}, false) + ") const";
}

// The body of one key: a constant for a plain text, otherwise the literal pieces and the
// arguments joined in one pass (QStringBuilder), integers in plain decimal from the stack.
std::string memberDefinition(const Language& language, const Key& key) {
    // at() would throw for an absent text; generation runs only after every table has been found
    // to answer every key.
    const std::string& text = language.texts.at(key.name);
    const std::string head = "QString " + language.className + "::" + key.member;
    if (key.arguments.empty())
        return head + "() const { return QStringLiteral(" + cppString(text) + "); }\n";

    // For "Order {1}: {2}" with an integer and a text, the parts are QStringView(u"Order "),
    // DecimalText(arg1).view(), QStringView(u": ") and arg2, joined with %.
    const std::vector<Piece> pieces = parseTemplate(text);
    std::set<int> used;
    std::vector<std::string> parts;
    for (const Piece& piece : pieces) {
        if (!piece.isPlace) {
            parts.push_back("QStringView(u" + cppString(piece.literal) + ")");
            continue;
        }
        used.insert(piece.place);
        const std::string name = "arg" + std::to_string(piece.place);
        // Places count from 1, the argument list from 0.
        parts.push_back(key.arguments[piece.place - 1] == Kind::Integer
                            ? "DecimalText(" + name + ").view()"
                            : name);
    }
    // The % operator needs two operands, so texts with fewer than two parts have forms of their
    // own. An empty text gives QString(), and a lone literal, possible where a language omits its
    // argument, gives a constant.
    std::string body;
    if (parts.empty()) {
        body = "QString()";
    } else if (pieces.size() == 1 && !pieces[0].isPlace) {
        body = "QStringLiteral(" + cppString(pieces[0].literal) + ")";
    } else if (parts.size() == 1) {
        // A lone integer is only a view of its digits and has to be turned into a QString to be
        // returned; a lone text argument already is one.
        body = key.arguments[pieces[0].place - 1] == Kind::Integer ? parts[0] + ".toString()"
                                                                   : parts[0];
    } else {
        for (size_t i = 0; i < parts.size(); ++i) body += (i ? " % " : "") + parts[i];
    }
    return head + "(" + parameterList(key, used, true) + ") const\n{\n    return " + body +
           ";\n}\n";
}

const std::string kBanner =
    "// Generated by l10n_gen from the text tables in app/l10n/data; change those, not this "
    "file.\n";

// Finished file contents by path. generate fills it and writeOutputs empties it onto the disk, so
// no file is touched while texts are still being put together.
std::map<fs::path, std::string> outputs;

void addOutput(const fs::path& path, const std::string& content) {
    outputs[path] = content;
}

// Compares each file with its new content and skips equal ones, which keeps their modification
// time. Both streams are binary, because newline conversion on either side could make equal
// content look different.
void writeOutputs() {
    for (const auto& [path, content] : outputs) {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            std::stringstream current;
            current << existing.rdbuf();
            if (current.str() == content) continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        // Catches a failed open as well as a failed write. The run ends here, and files earlier in
        // path order may already have been replaced.
        if (!out) {
            std::cerr << "l10n_gen: cannot write " << path.string() << "\n";
            std::exit(1);
        }
    }
}

// Builds every output from the same key and language lists. Member order follows keys.json and
// table order follows the command line. Input checks must be over by now, as nothing here reports
// a fault.
void generate(const fs::path& outDir, const std::vector<Key>& keys,
              const std::vector<Language>& languages) {
    std::string members = kBanner + "// Included inside the class AppLocalizations.\n\n";
    for (const Key& key : keys) members += "    virtual " + memberDeclaration(key) + " = 0;\n";
    addOutput(outDir / "app_localizations_keys.inc", members);

    // Each language depends only on the keys and its own texts, so editing one table leaves the
    // contents for the others as they were.
    for (const Language& language : languages) {
        std::string header = kBanner + "#pragma once\n\n#include \"l10n/app_localizations.h\"\n\n";
        header += "class " + language.className + " final : public AppLocalizations {\npublic:\n";
        for (const Key& key : keys) header += "    " + memberDeclaration(key) + " override;\n";
        header += "};\n";
        addOutput(outDir / ("app_localizations_" + language.code + ".h"), header);

        std::string source =
            kBanner + "#include \"l10n/app_localizations_" + language.code +
            ".h\"\n\n#include <QStringBuilder>\n\n#include \"l10n/decimal_text.h\"\n\n";
        for (const Key& key : keys) source += memberDefinition(language, key);
        addOutput(outDir / ("app_localizations_" + language.code + ".cpp"), source);
    }

    // The array size in the declaration and the definition; the rows below come from the same
    // list, so the numbers agree.
    const std::string count = std::to_string(languages.size());
    std::string tablesHeader = kBanner +
                               "#pragma once\n\n#include <array>\n#include <memory>\n\n"
                               "#include \"l10n/app_localizations.h\"\n\n"
                               "// One table per language, in the order of the supported "
                               "languages (and of the lookup).\n"
                               "struct AppLocalizationsTable {\n"
                               "    const char* code;\n"
                               "    std::unique_ptr<AppLocalizations> (*create)();\n"
                               "};\n\n"
                               "extern const std::array<AppLocalizationsTable, " +
                               count + "> appLocalizationsTables;\n";
    addOutput(outDir / "app_localizations_tables.h", tablesHeader);

    std::string tables = kBanner + "#include \"l10n/app_localizations_tables.h\"\n\n";
    for (const Language& language : languages)
        tables += "#include \"l10n/app_localizations_" + language.code + ".h\"\n";
    // One template supplies a factory per class, and the address of each instance fits the plain
    // function pointer in the table. For "tr" the row reads {"tr", &create<AppLocalizationsTr>}.
    tables +=
        "\nnamespace {\ntemplate <class Table>\nstd::unique_ptr<AppLocalizations> create()\n{\n"
        "    return std::make_unique<Table>();\n}\n}  // namespace\n\n"
        "const std::array<AppLocalizationsTable, " +
        count + "> appLocalizationsTables = {{\n";
    for (const Language& language : languages)
        tables += "    {\"" + language.code + "\", &create<" + language.className + ">},\n";
    tables += "}};\n";
    addOutput(outDir / "app_localizations_tables.cpp", tables);

    std::string calls = kBanner +
                        "// One row per key: its name and a call on a table, taking the "
                        "argument at position i\n// from integers[i] or texts[i] of "
                        "KeyCallArguments, as the key's kinds say.\n";
    // A key with an integer and a text is called with a.integers[0] and a.texts[1]: the index is
    // the position among all arguments, not among those of one kind.
    for (const Key& key : keys) {
        std::string arguments;
        for (size_t i = 0; i < key.arguments.size(); ++i) {
            arguments += (i ? ", a." : "a.");
            arguments += key.arguments[i] == Kind::Integer ? "integers" : "texts";
            arguments += "[" + std::to_string(i) + "]";
        }
        // The row shows the JSON name but calls the member, which may carry the extra underscore.
        // The second lambda parameter stays unnamed for a key without arguments, where it would be
        // unused.
        calls += "{\"" + key.name + "\", [](const AppLocalizations& t, const KeyCallArguments& " +
                 (key.arguments.empty() ? "" : "a") + ") { return t." + key.member + "(" +
                 arguments + "); }},\n";
    }
    addOutput(outDir / "app_localizations_key_calls.inc", calls);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name, two directories and at least one language code.
    if (argc < 4) {
        std::cerr << "usage: l10n_gen DATA_DIR OUT_DIR CODE...\n";
        return 2;
    }
    const fs::path dataDir = argv[1];
    const fs::path outDir = argv[2];
    std::vector<std::string> codes(argv + 3, argv + argc);

    // A repeated code would define the same outputs twice and add a second row for one language to
    // the tables.
    std::set<std::string> seenCodes;
    for (const std::string& code : codes) {
        if (!isLanguageCode(code)) errors.push_back("language code \"" + code + "\" is not valid");
        if (!seenCodes.insert(code).second)
            errors.push_back("language code \"" + code + "\" is listed twice");
    }
    if (!seenCodes.count(kTemplateLanguage))
        errors.push_back("the template language \"" + kTemplateLanguage + "\" is not listed");

    std::set<std::string> englishOnly;
    const std::vector<Key> keys = readKeys(dataDir / "keys.json", englishOnly);
    std::vector<Language> languages;
    // Languages are read only when the codes and keys are without fault. With an incomplete key
    // list, correct texts would be reported as unknown keys.
    if (errors.empty()) {
        for (const std::string& code : codes)
            languages.push_back(readLanguage(dataDir, code, keys));
        checkPlaces(dataDir, keys, languages);
    }

    // The last gate before the disk is touched: existing output stays as it was after a fault in
    // the tables.
    if (!errors.empty()) {
        for (const std::string& error : errors) std::cerr << "l10n_gen: error: " << error << "\n";
        std::cerr << "l10n_gen: " << errors.size()
                  << " fault(s) in the language tables; nothing was generated\n";
        return 1;
    }

    std::error_code ec;
    // The overload with an error code reports failure without throwing, and a directory that
    // already exists is no error.
    fs::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "l10n_gen: cannot create " << outDir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    // This order matters, since writeOutputs writes only what generate has collected.
    generate(outDir, keys, languages);
    writeOutputs();
    return 0;
}
