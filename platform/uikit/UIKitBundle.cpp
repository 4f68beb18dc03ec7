// The framework bundle's string tables, read at each lookup (alerts are rare).
#include "platform/uikit/UIKitBundle.h"
#include "rt2/base/MainThread.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vorel {

namespace {

std::optional<std::string> s_path;
// Overrides the language taken from the environment; with none set, LANG is read again at each
// ask.
std::optional<std::string> s_language;

// Reads a quoted text at `pos` (which is at the opening quote); advances past it.
std::optional<std::string> readQuoted(const std::string& text, size_t& pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string value;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return value;
        }
        if (c == '\\' && pos + 1 < text.size()) {
            c = text[++pos];
            // A backslash followed by n becomes a line break; any other escaped character stands
            // for itself, so an escaped quote doesn't end the text.
            value += c == 'n' ? '\n' : c;
            continue;
        }
        value += c;
    }
    // No closing quote before the end of the text: the value read so far is dropped, and `pos` is
    // left at the end.
    return std::nullopt;
}

void skipSpaces(const std::string& text, size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
}

} // namespace

std::optional<std::string> UIKitBundle::path()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_path;
}

void UIKitBundle::setPath(std::optional<std::string> path)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_path = std::move(path);
}

std::string UIKitBundle::preferredLanguage()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_language)
        return *s_language;
    const char* lang = std::getenv("LANG");
    std::string locale = lang ? lang : "";
    // Cuts the encoding and modifier: "de_DE.UTF-8" becomes "de_DE", returned below as "de-DE".
    // Without either, find_first_of gives npos and the whole text stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en";
    // Chinese needs its script named, which the locale gives just through the region. substr(3)
    // skips "zh_", so "zh_CN" becomes "zh-Hans-CN".
    if (locale == "zh_CN" || locale == "zh_SG")
        return "zh-Hans-" + locale.substr(3);
    if (locale == "zh_TW" || locale == "zh_HK" || locale == "zh_MO")
        return "zh-Hant-" + locale.substr(3);
    for (char& c : locale) {
        if (c == '_')
            c = '-';
    }
    return locale;
}

void UIKitBundle::setPreferredLanguage(std::optional<std::string> language)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_language = std::move(language);
}

// Scans the table line by line, so an entry must have its key, equals sign and value on one line.
// What follows the value, such as a semicolon, is not looked at. A missing file yields no lines
// and so the default value.
std::string UIKitBundle::localizedString(
    const std::string& lprojFolder, const std::string& key, const std::string& defaultValue)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::ifstream file(lprojFolder + "/Localizable.strings");
    std::string line;
    while (std::getline(file, line)) {
        size_t pos = 0;
        skipSpaces(line, pos);
        std::optional<std::string> entryKey = readQuoted(line, pos);
        skipSpaces(line, pos);
        // Lines that don't start with a quoted key, such as comments and blank ones, are passed
        // over here.
        if (!entryKey || pos >= line.size() || line[pos] != '=' || *entryKey != key)
            continue;
        ++pos;
        skipSpaces(line, pos);
        // The first entry with a readable value wins; if the value is malformed, the search goes
        // on to later lines with the same key.
        if (std::optional<std::string> value = readQuoted(line, pos))
            return *value;
    }
    return defaultValue;
}

} // namespace vorel
