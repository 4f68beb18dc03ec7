// Parsing keeps the parts in one owned text, each ending with a NUL, and keeps
// offsets rather than pointers, so that copies stay valid without re-parsing.
//
// The scheme characters follow RFC 3986 (a letter, then letters, digits, "+",
// "-" and "."). The table this replaces refused a to d and most digits after the
// first letter, so "data:" and "blob:" never parsed; nothing relies on that,
// and with RFC 3986 a relative name that merely contains a colon after a "/"
// ("img/a:b.png") is no longer mistaken for a URL. Pinned by
// Url.SchemeCharacters.
#include "rt2/base/Url.h"

#include <cstring>
#include <vector>

namespace vorel {

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipWhiteSpace(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isWhiteSpace(text[start]))
        ++start;
    return text.substr(start);
}

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte character pass
// through untouched.
char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Expects a character already lower-cased; capitals are refused here, which is why parse() folds
// the scheme before checking it.
bool isSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

// Keeps a stack of segments: a plain one is pushed, ".." pops the one before it, and ".." on an
// empty stack does nothing. "a/./b/../c" leaves a and c, giving "a/c". Empty segments count as
// plain ones, so a double slash inside the path survives.
std::string foldDotSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        const bool isLast = slash == std::string_view::npos;
        if (segment == "." || segment == "..") {
            if (segment == ".." && !segments.empty())
                segments.pop_back();
            // A last dot segment names a directory, so an empty segment stands in for it and the
            // join below ends in a slash: "a/b/.." gives "a/".
            if (isLast)
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        if (isLast)
            break;
        start = slash + 1;
    }
    std::string result;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i)
            result += '/';
        result += segments[i];
    }
    return result;
}

void Url::clear()
{
    m_text.clear();
    m_scheme = m_host = m_path = m_query = m_fragment = none;
}

bool Url::assign(std::string_view text)
{
    // Clearing first means that a text that fails to parse leaves an invalid Url, not the previous
    // one. resolve() relies on this when the base turns out invalid.
    clear();
    return parse(text);
}

bool Url::parse(std::string_view text)
{
    // The text ends at its first NUL, as a C string would.
    const std::string_view whole = skipWhiteSpace(text.substr(0, text.find('\0')));
    const size_t colon = whole.find(':');
    // An empty scheme is refused here, which also makes reading scheme[0] below valid.
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string scheme(whole.substr(0, colon));
    for (char& c : scheme)
        c = toLower(c);
    if (scheme[0] < 'a' || scheme[0] > 'z')
        return false;
    for (char c : scheme) {
        if (!isSchemeCharacter(c))
            return false;
    }

    std::string_view rest = whole.substr(colon + 1);
    if (rest.starts_with("//"))
        rest.remove_prefix(2);
    std::string_view fragment;
    bool hasFragment = false;
    // The fragment is cut off before the query is looked for, because a "?" after the "#" belongs
    // to the fragment: "h/p?a#b?c" has query "a" and fragment "b?c".
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = rest.substr(hash + 1);
        hasFragment = true;
        rest = rest.substr(0, hash);
    }
    std::string_view query;
    bool hasQuery = false;
    // Taking the query off before the path keeps a "/" inside it from ending the host: "h?x=/y"
    // has host "h" and no path.
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        hasQuery = true;
        rest = rest.substr(0, question);
    }
    std::string host(rest);
    std::string path;
    bool hasPath = false;
    // "h/" has an empty path while "h" has none; the flag keeps the two apart, as an empty string
    // alone could not.
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        path = foldDotSegments(std::string_view(host).substr(slash + 1));
        hasPath = true;
        host.resize(slash);
    }
    // Lower-casing starts after the "@", so user information keeps its case: "Me@HOST" becomes
    // "Me@host".
    const size_t at = host.find('@');
    for (size_t i = at == std::string::npos ? 0 : at + 1; i < host.size(); ++i)
        host[i] = toLower(host[i]);

    // Rebuild the text as its parts, each followed by a NUL.
    std::string split;
    auto append = [&split](std::string_view piece) {
        const size_t offset = split.size();
        split.append(piece);
        split.push_back('\0');
        return offset;
    };
    m_scheme = append(scheme);
    m_host = append(host);
    m_path = hasPath ? append(path) : none;
    m_query = hasQuery ? append(query) : none;
    m_fragment = hasFragment ? append(fragment) : none;
    m_text = std::move(split);
    return true;
}

void Url::resolve(std::string_view base, std::string_view relative)
{
    relative = skipWhiteSpace(relative);
    // A relative text that parses by itself needs no base. When it does not, this object is left
    // cleared, so returning early below leaves it invalid.
    if (assign(relative))
        return;
    Url baseUrl(base);
    if (!baseUrl.isValid())
        return;
    if (relative.starts_with("//")) {
        assign(std::string(baseUrl.scheme()) + ":" + std::string(relative));
        return;
    }
    // The base's query must go before toString() is used as a prefix, or the relative text would
    // be appended to the query.
    baseUrl.m_query = none;
    baseUrl.m_fragment = none;
    if (relative.starts_with("/")) {
        baseUrl.m_path = none;
        // toString() already writes a "/" after the host, so the leading one is removed to avoid
        // doubling it.
        relative.remove_prefix(1);
    } else {
        baseUrl.removeLastPathComponent();
    }
    assign(baseUrl.toString() + std::string(relative));
}

std::string Url::toString() const
{
    std::string text;
    if (m_scheme != none) {
        text += scheme();
        text += "://";
    }
    if (m_host != none)
        text += host();
    text += '/';
    if (m_path != none)
        text += path();
    if (m_query != none) {
        text += '?';
        text += query();
    }
    return text;
}

// The cut is made in place and moves no bytes, so the offsets of the query and fragment stay
// valid. "a/b" becomes "a/", and a path already ending in a slash is unchanged.
void Url::removeLastPathComponent()
{
    if (m_path == none)
        return;
    const std::string_view current(path());
    const size_t slash = current.rfind('/');
    if (slash == std::string_view::npos) {
        m_path = none;
        return;
    }
    // Cutting is writing a NUL after the slash, inside the path's own bytes.
    m_text[m_path + slash + 1] = '\0';
}

std::string percentEscapeUrl(std::string_view url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    // The bytes are read as unsigned so that those from 0x80 up meet the range test and c >> 4
    // stays a valid index into the digits.
    for (unsigned char c : url) {
        // strchr would also match a NUL, through the list's own terminator, but the first test has
        // already caught it.
        if (c <= 0x20 || c >= 0x7f || std::strchr("<>\"^`{|}\\", c)) {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        } else {
            escaped += char(c);
        }
    }
    return escaped;
}

std::string percentEncodeFormField(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        // Spelled out as ASCII ranges so that the locale has no say. A space becomes "%20", not
        // "+", which decodes to a space under either PlusSign.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The one decoding loop; `strict` turns a bad escape into no result.
std::optional<std::string> decode(std::string_view text, PlusSign plus, bool strict)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus == PlusSign::Space) {
            out += ' ';
            continue;
        }
        if (c != '%') {
            out += c;
            continue;
        }
        // Both digits must lie inside the text, so a "%" among the last two bytes counts as a bad
        // escape without reading past the end.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            if (strict)
                return std::nullopt;
            // Only the "%" is copied; the bytes after it are read again as ordinary input, so
            // "%%41" gives "%A".
            out += c;
            continue;
        }
        out += char(high * 16 + low);
        // Skips the two digits, and the loop steps over the "%". Output is not decoded again:
        // "%2541" gives "%41".
        i += 2;
    }
    return out;
}

} // namespace

std::string percentDecode(std::string_view text, PlusSign plus)
{
    // Without strict, decode() has no path that returns nothing, so the dereference always finds a
    // value.
    return *decode(text, plus, false);
}

std::optional<std::string> percentDecodeStrict(std::string_view text)
{
    return decode(text, PlusSign::Kept, true);
}

} // namespace vorel
