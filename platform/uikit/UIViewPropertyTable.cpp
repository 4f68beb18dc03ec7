/*
 * Decodes the members of a layout node into typed values and resolves property keys along a chain
 * of class tables. find() walks from a class's own table towards its bases, so the nearest row
 * wins, and rows() lists those winners with base rows first. A row's decode() then reads its value
 * from a node: a missing key gives the row's fallback, while a value of the wrong shape gives an
 * error and never the fallback. Nothing here changes a view; the caller passes the decoded value
 * to the row's setter.
 */
#include "platform/uikit/UIViewPropertyTable.h"

#include "platform/uikit/UIView.h"
#include "rt2/base/MainThread.h"

#include <cmath>
#include <set>

namespace vorel {

namespace {

std::string quoted(const std::string& key)
{
    return "\"" + key + "\"";
}

std::optional<UIColor> parseColor(std::string_view text)
{
    // With only 7 or 9 characters let through, the digits come in whole pairs and text[j] stays in
    // range.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Alpha starts at 255, so a colour written with six digits is opaque.
    unsigned channels[4] { 0, 0, 0, 255 };
    for (size_t i = 1; i < text.size(); i += 2) {
        unsigned byte = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = text[j];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return std::nullopt;
            byte = byte * 16 + unsigned(digit);
        }
        // i runs 1, 3, 5, 7, which i / 2 turns into channels 0 to 3: "#FF8000" gives 255, 128, 0.
        channels[i / 2] = byte;
    }
    return UIColor::rgb(int(channels[0]), int(channels[1]), int(channels[2]), float(channels[3]) / 255.0f);
}

bool isFiniteNumber(const JsonValue& value)
{
    return value.IsNumber() && std::isfinite(value.GetDouble());
}

Result<std::optional<UILayoutValue>> decodeImage(const std::string& name, const std::filesystem::path& folder)
{
    // An empty name is a success without a value, not an error.
    if (name.empty())
        return std::optional<UILayoutValue>();
    // Names stay inside the layout's folder.
    const std::filesystem::path relative(name);
    // Whole path components are compared: "icons/a..b.png" passes, while "../a.png",
    // "icons/../a.png" and an absolute path are refused.
    bool inside = relative.is_relative();
    for (const auto& part : relative)
        inside = inside && part != "..";
    if (!inside)
        return Status::invalidArgument("image \"" + name + "\" is not a name in the bundle");
    auto loaded = UIImage::imageNamed(name, folder);
    if (!loaded)
        return Status::notFound("no image \"" + name + "\"");
    return std::optional<UILayoutValue>(std::move(loaded));
}

} // namespace

Result<std::optional<UILayoutValue>> UIViewProperty::decode(
    const JsonValue& node, const std::filesystem::path& folder) const
{
    VOREL_ASSERT_MAIN_THREAD();
    using Decoded = std::optional<UILayoutValue>;
    const auto member = node.FindMember(key.c_str());
    // Fonts come before the general test for a missing key, because "bold" alone must still give a
    // font: {"bold": true} decodes to the bold system font of 17.
    if (kind == Kind::Font) {
        const auto bold = node.FindMember("bold");
        if (member == node.MemberEnd() && bold == node.MemberEnd())
            return fallback;
        float size = 0;
        if (member != node.MemberEnd()) {
            if (!isFiniteNumber(member->value))
                return Status::invalidArgument(quoted(key) + " is not a number");
            size = float(member->value.GetDouble());
        }
        if (bold != node.MemberEnd() && !bold->value.IsBool())
            return Status::invalidArgument("\"bold\" is not true or false");
        const bool isBold = bold != node.MemberEnd() && bold->value.GetBool();
        // size is still 0 when only "bold" is present, so a missing, zero or negative size ends up
        // as 17.
        size = size > 0 ? size : 17;
        return Decoded(isBold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    }
    if (member == node.MemberEnd())
        return fallback;
    const JsonValue& value = member->value;
    // Passing the length keeps a string that contains a NUL character whole.
    const std::string text = value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : "";
    switch (kind) {
    case Kind::Bool:
        if (!value.IsBool())
            return Status::invalidArgument(quoted(key) + " is not true or false");
        return Decoded(value.GetBool());
    case Kind::Number:
        if (!isFiniteNumber(value))
            return Status::invalidArgument(quoted(key) + " is not a number");
        // The cast selects the variant's float alternative. Each case must store the type its
        // row's setter takes out with std::get, which throws on any other.
        return Decoded(float(value.GetDouble()));
    case Kind::Text:
        if (!value.IsString())
            return Status::invalidArgument(quoted(key) + " is not a text");
        return Decoded(text);
    case Kind::Color:
        if (auto color = parseColor(text))
            return Decoded(*color);
        return Status::invalidArgument(quoted(key) + " is no colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
    case Kind::Frame: {
        // The order matters: the size and the elements are read only once the value is known to be
        // an array, and the elements only when there are four.
        const bool shaped = value.IsArray() && value.Size() == 4 && isFiniteNumber(value[0]) && isFiniteNumber(value[1])
            && isFiniteNumber(value[2]) && isFiniteNumber(value[3]);
        if (!shaped)
            return Status::invalidArgument(quoted(key) + " is not [x, y, width, height]");
        return Decoded(CGRect { float(value[0].GetDouble()), float(value[1].GetDouble()), float(value[2].GetDouble()),
            float(value[3].GetDouble()) });
    }
    case Kind::Image:
        if (!value.IsString())
            return Status::invalidArgument(quoted(key) + " is not a text");
        return decodeImage(text, folder);
    case Kind::Choice: {
        std::string words;
        // The words are gathered while searching, so a failed search can name them all, as in
        // "left, center". An empty word can match but is left out of that list.
        for (const auto& [word, number] : choices) {
            if (value.IsString() && word == text)
                return Decoded(number);
            if (!word.empty())
                words += (words.empty() ? "" : ", ") + word;
        }
        return Status::invalidArgument(quoted(key) + " " + quoted(text) + " is not one of " + words);
    }
    // Fonts have already returned above; the case keeps the switch complete over Kind.
    case Kind::Font:
        break;
    }
    return Status::invalidArgument(quoted(key) + " has no kind");
}

// Only the address of the base is kept, so the base table must outlive this one.
UIViewPropertyTable::UIViewPropertyTable(std::string className, const UIViewPropertyTable* base,
    std::function<bool(const UIView&)> describes, std::vector<UIViewProperty> rows)
    : m_className(std::move(className))
    , m_base(base)
    , m_describes(std::move(describes))
    , m_rows(std::move(rows))
{
}

// The result points into a table's own rows and lasts as long as that table. It is null when no
// table in the chain reads the key.
const UIViewProperty* UIViewPropertyTable::find(const std::string& key) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UIViewPropertyTable* table = this; table; table = table->m_base) {
        for (const UIViewProperty& row : table->m_rows) {
            if (row.reads(key))
                return &row;
        }
    }
    return nullptr;
}

std::vector<const UIViewProperty*> UIViewPropertyTable::rows() const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<const UIViewPropertyTable*> chain;
    // Inserting at the front reverses the walk, so the root table comes first.
    for (const UIViewPropertyTable* table = this; table; table = table->m_base)
        chain.insert(chain.begin(), table);
    std::vector<const UIViewProperty*> rows;
    for (const UIViewPropertyTable* table : chain) {
        for (const UIViewProperty& row : table->m_rows) {
            // A row is kept only if a lookup of its key leads back to it. When a class redeclares
            // its base's "alpha", the base row finds the newer one and drops out.
            if (find(row.key) == &row)
                rows.push_back(&row);
        }
    }
    return rows;
}

} // namespace vorel
