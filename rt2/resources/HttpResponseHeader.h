// HttpResponseHeader: the header fields of one HTTP response as an ordered list
// of (name, value) pairs. Names compare without regard to ASCII case;
// duplicates are kept when lines are added. The same list is what the HTTP
// cache keeps in its "#header" files. A plain value; not thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel {

class HttpResponseHeader {
public:
    using Pair = std::pair<std::string, std::string>;
    using const_iterator = std::vector<Pair>::const_iterator;

    // Splits `line` at its first ':' and appends the pair, name and value
    // trimmed of white space at both ends. A line without ':' is ignored.
    void addLine(std::string_view line);
    // The first pair named `name` (any case), or end().
    const_iterator find(std::string_view name) const;
    // The value of the first pair named `name`, or "". With `lowerCase` the
    // letters A to Z of the copy are lowered.
    std::string get(std::string_view name, bool lowerCase = false) const;
    // With a value: replaces the value of the first pair named `name`, or
    // appends (name, value) when there is none. Without one (nullopt): removes
    // the first pair of that name.
    void set(std::string_view name, std::optional<std::string_view> value);
    // set(name, value) for every pair of `other`, in order.
    void merge(const HttpResponseHeader& other);
    void clear() { m_pairs.clear(); }

    // A JSON object text with one string member per pair, in list order
    // (duplicate names give duplicate members).
    std::string toJson() const;

    const std::vector<Pair>& pairs() const { return m_pairs; }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }
    size_t size() const { return m_pairs.size(); }

private:
    std::vector<Pair>::iterator findMutable(std::string_view name);

    std::vector<Pair> m_pairs;
};

} // namespace vorel
