// Escaping works on bytes, so UTF-8 (and any other byte above 0x7F) passes
// unchanged and '%' escapes already in the URL stay as written: two URLs that
// differ in their escaping are two resources, as they are on the wire.
#include "rt2/resources/CacheFileName.h"

#include "platform/crypto/Md5.h"
#include "rt2/base/Url.h"

namespace vorel {

namespace {

// DotOrSpace is apart from Escaped because its bytes are harmless inside a name; only their
// position decides whether they are escaped.
enum class ByteClass { Plain, Slash, Escaped, DotOrSpace };

ByteClass classOf(unsigned char c)
{
    if (c < 0x20 || c == 0x7f)
        return ByteClass::Escaped;
    switch (c) {
    case '/':
        return ByteClass::Slash;
    case '"':
    case '*':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return ByteClass::Escaped;
    case '.':
    case ' ':
        return ByteClass::DotOrSpace;
    default:
        return ByteClass::Plain;
    }
}

// Always three characters: ':' (0x3A) becomes "#3A".
void appendEscaped(std::string& out, unsigned char c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '#';
    out += digits[c >> 4];
    out += digits[c & 0xf];
}

// Equal to the length of an MD5 in hex, so hashing never makes a query longer.
constexpr size_t longQuery = 32;

} // namespace

// A single pass in which `afterSlash` means that a new segment starts at this byte. It begins as
// true, so a leading dot is escaped and, in Path mode, a leading '/' counts as an empty segment.
// '#' passes unchanged, so the markers are unambiguous only for text without it.
std::string escapePathComponent(std::string_view text, EscapeMode mode)
{
    std::string out;
    out.reserve(text.size());
    bool afterSlash = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (classOf(c)) {
        case ByteClass::Plain:
            out += char(c);
            afterSlash = false;
            break;
        case ByteClass::Slash:
            if (mode == EscapeMode::Component) {
                appendEscaped(out, c);
                afterSlash = false;
            } else {
                // The second slash of "a//b" finds an empty segment and gives "a/#/b", since a
                // file system would treat "a//b" and "a/b" as the same name.
                out += afterSlash ? "#/" : "/";
                afterSlash = true;
            }
            break;
        case ByteClass::Escaped:
            appendEscaped(out, c);
            afterSlash = false;
            break;
        case ByteClass::DotOrSpace: {
            const bool last = i + 1 == text.size();
            const bool beforeSlash = mode == EscapeMode::Path && !last && text[i + 1] == '/';
            // ".." becomes "#2E#2E", the first dot by `afterSlash` and the second by `last`, while
            // the dot in "a.png" stays. In Component mode a '/' is no boundary, so `beforeSlash`
            // is false there.
            if (afterSlash || last || beforeSlash)
                appendEscaped(out, c);
            else
                out += char(c);
            afterSlash = false;
            break;
        }
        }
    }
    return out;
}

CacheFileName makeCacheFileName(std::string_view url)
{
    const Url parsed(url);
    if (!parsed.isValid())
        return {};
    std::string name = escapePathComponent(parsed.scheme(), EscapeMode::Component);
    name += '/';
    name += escapePathComponent(parsed.host() ? parsed.host() : "", EscapeMode::Component);
    name += '/';
    if (parsed.path() && *parsed.path())
        name += escapePathComponent(parsed.path(), EscapeMode::Path);
    if (name.back() == '/')
        name += "#index";
    CacheFileName result;
    // Taken before the query is added but after "#index", so a directory URL has the same
    // `pathPart` with and without a query.
    result.pathPart = name;
    // A null query and an empty one differ: null adds nothing, while an empty one leaves the name
    // ending in "#/" and so gets "#null" below.
    if (const char* query = parsed.query()) {
        const std::string_view text(query);
        name += "#/";
        name += text.size() >= longQuery ? md5Hex(text) : escapePathComponent(text, EscapeMode::Component);
    }
    if (name.back() == '/')
        name += "#null";
    result.full = std::move(name);
    return result;
}

std::string fileName(std::string_view path)
{
    // "img/a.png" gives "a.png", but a bare "a.png" gives an empty string, not the whole name.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
}

std::string dirName(std::string_view name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

} // namespace vorel
