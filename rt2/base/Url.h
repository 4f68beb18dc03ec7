// Url: a parsed URL record (scheme, host, path, query, fragment) with relative
// resolution and a text form, as the resource cache, the file system and the
// storage use it. Parsing lower-cases the scheme and the host, resolves "." and
// ".." path segments and keeps user information as written. A text that does
// not parse has no scheme; callers test isValid(). A value type; thread-safe
// as values are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class Url {
public:
    Url() = default;
    explicit Url(std::string_view text) { assign(text); }
    // `relative` resolved against `base` (see resolve()).
    Url(std::string_view base, std::string_view relative) { resolve(base, relative); }

    // Replaces the text and parses it. Returns isValid().
    bool assign(std::string_view text);
    // Becomes `relative` made absolute against `base`: a relative text with a
    // scheme stands alone; "//" takes the base's scheme; "/" the base's scheme and
    // host; anything else the base's directory (its path cut after the last "/").
    // Leading white space of `relative` is skipped. Invalid when `base` is.
    void resolve(std::string_view base, std::string_view relative);

    bool isValid() const { return m_scheme != none; }
    // Each part is a NUL-terminated text inside this object, or null when the
    // URL has no such part. Valid until the object changes or dies.
    const char* scheme() const { return part(m_scheme); }
    // User information, host and port: everything between the scheme and the path.
    const char* host() const { return part(m_host); }
    // Without its leading "/", dot segments resolved.
    const char* path() const { return part(m_path); }
    const char* query() const { return part(m_query); }
    const char* fragment() const { return part(m_fragment); }

    // scheme "://" (when there is a scheme), the host (when there is one), "/",
    // the path (when not empty), "?" and the query (when there is one). The
    // fragment is never written.
    std::string toString() const;
    // Cuts the path after its last "/" (keeping it), or drops a path without "/".
    void removeLastPathComponent();

private:
    static constexpr size_t none = SIZE_MAX;

    const char* part(size_t offset) const { return offset == none ? nullptr : m_text.data() + offset; }
    bool parse(std::string_view text);
    void clear();

    // The parts one after the other, each ending with a NUL.
    std::string m_text;
    size_t m_scheme { none };
    size_t m_host { none };
    size_t m_path { none };
    size_t m_query { none };
    size_t m_fragment { none };
};

// RFC 3986's remove_dot_segments on a path without its leading "/": "."
// segments go, ".." takes the segment before it (never climbing above the
// start), and a last "." or ".." leaves the path ending in '/'. The result
// never has a ".." segment.
std::string foldDotSegments(std::string_view path);

// `url` with every byte outside the URL character set (controls, space,
// non-ASCII and "<>\"^`{|}\\") written as %XX; '%' itself is kept, so an
// escaped URL stays as it is.
std::string percentEscapeUrl(std::string_view url);

// `text` as one key or value of a form body or query
// ("application/x-www-form-urlencoded"): every byte but RFC 3986's unreserved
// characters (A-Z a-z 0-9 "-" "." "_" "~") written as %XX, so "&", "=", "+"
// and "%" in a value stay data and cannot start another field.
std::string percentEncodeFormField(std::string_view text);

// What a '+' stands for when decoding: itself in a URL or a path, a space in
// a form body or query ("application/x-www-form-urlencoded").
enum class PlusSign : bool { Kept, Space };

// `text` with every "%XX" (two hex digits, either case) replaced by its byte;
// a '%' not followed by two hex digits stays as written. "%00" gives a NUL
// byte: callers that pass the result on as a C string or a file name must
// check for it.
std::string percentDecode(std::string_view text, PlusSign plus = PlusSign::Kept);
// The same, but a '%' not followed by two hex digits makes the whole text
// invalid: nothing is returned.
std::optional<std::string> percentDecodeStrict(std::string_view text);

} // namespace vorel
