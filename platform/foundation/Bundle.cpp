/*
 * Looks up resources at the top of a bundle folder and turns property lists into JSON documents. A
 * dictionary lookup goes through the path lookup, then the file reader, then the in-memory parser,
 * which has libplist build a node tree and converts it recursively. Size is checked before parsing
 * and depth during conversion, so oversized input is refused early. A failure at any step comes
 * back as nullopt.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PlistNode.h"

#include "rt2/base/Base64.h"
#include "rt2/base/Log.h"

#include <fstream>
#include <sstream>

namespace vorel {

namespace {

constexpr std::uintmax_t maxPropertyListBytes = 4 << 20;
constexpr unsigned maxPropertyListDepth = 64;
// Property-list dates count from 2001-01-01; ours from 1970.
constexpr double secondsFrom1970To2001 = 978307200;

// Fills `out` from `node`, calling itself for the members of dictionaries and arrays. On false,
// `out` may be partly filled, and the caller must drop it.
bool convert(plist_t node, JsonValue& out, JsonDocument::AllocatorType& allocator, unsigned depth)
{
    // The root has depth 0, so a node 64 levels below it is still converted and one at 65 fails
    // the whole list. This bounds the recursion and with it the stack used.
    if (depth > maxPropertyListDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out.SetObject();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &item);
            PlistText key(rawKey);
            // A null item marks the end of the dictionary.
            if (!item)
                break;
            JsonValue value;
            if (!convert(item, value, allocator, depth + 1)) {
                // The iterator is allocated by libplist and freed by hand, so this early return
                // has to free it as well as the normal end.
                std::free(iterator);
                return false;
            }
            out.AddMember(JsonValue(key ? key.get() : "", allocator), std::move(value), allocator);
        }
        std::free(iterator);
        return true;
    }
    case PLIST_ARRAY: {
        out.SetArray();
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            JsonValue value;
            if (!convert(plist_array_get_item(node, i), value, allocator, depth + 1))
                return false;
            out.PushBack(std::move(value), allocator);
        }
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out.SetInt64(int64_t(value));
        return true;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // One day into 2001 is stored as 86400 seconds, which gives 978307200 + 86400 = 978393600;
        // 500000 microseconds would add 0.5.
        out.SetDouble(secondsFrom1970To2001 + seconds + microseconds / 1e6);
        return true;
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        PlistText data(raw);
        const std::string text = base64EncodeToString(data.get(), data ? size_t(length) : 0);
        // Passing the allocator makes the value copy the characters, which it needs because `text`
        // ends with this block.
        out.SetString(text.data(), rapidjson::SizeType(text.size()), allocator);
        return true;
    }
    default:
        return convertPlistLeaf(node, out, allocator);
    }
}

bool isPlainName(std::string_view name)
{
    // A zero byte is refused because system calls take paths as C strings and would see the name
    // cut short there.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> Bundle::pathForResourceOfType(std::string_view name, std::string_view type) const
{
    std::string fileName(name);
    if (!type.empty())
        fileName += "." + std::string(type);
    // The name is checked on its own as well as joined: an empty name with the type "plist" would
    // otherwise pass as ".plist".
    if (!isPlainName(name) || !isPlainName(fileName) || (!type.empty() && type.find('/') != std::string_view::npos))
        return std::nullopt;
    std::filesystem::path path = m_path / fileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

std::optional<JsonDocument> Bundle::dictionaryForPropertyList(std::string_view name) const
{
    auto path = pathForResourceOfType(name, "plist");
    if (!path)
        return std::nullopt;
    auto list = readPropertyList(*path);
    // A list whose root is an array or a single value is readable but refused here.
    if (!list || !list->IsObject())
        return std::nullopt;
    return list;
}

std::optional<JsonDocument> readPropertyList(const std::filesystem::path& file)
{
    std::error_code error;
    // Taking the size first keeps an oversized file from being loaded at all; a folder or a
    // missing file ends here too, through `error`.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxPropertyListBytes) {
        log(LogLevel::Error, "Property list %s: missing or too large", file.c_str());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto document = parsePropertyList(bytes.str());
    if (!document)
        log(LogLevel::Error, "Property list %s: not a readable property list", file.c_str());
    return document;
}

std::optional<JsonDocument> parsePropertyList(std::string_view content)
{
    if (content.empty() || content.size() > maxPropertyListBytes)
        return std::nullopt;
    plist_t raw = nullptr;
    // The size fits in 32 bits because of the limit checked above.
    plist_from_memory(content.data(), uint32_t(content.size()), &raw);
    PlistHandle root(raw);
    JsonDocument document;
    // The document is itself the value to fill, and its own allocator holds all nested values, so
    // they live as long as it does.
    if (!root || !convert(root.get(), document, document.GetAllocator(), 0))
        return std::nullopt;
    return document;
}

} // namespace vorel
