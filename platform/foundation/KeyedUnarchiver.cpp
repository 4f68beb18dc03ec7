#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/PlistNode.h"

#include <string>
#include <vector>

namespace vorel {

namespace {

constexpr const char* archiverName = "NSKeyedArchiver";

enum class ArchivedClass { Dictionary, Array, String, Unknown };

std::optional<std::string> stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    PlistText text(raw);
    return std::string(text ? text.get() : "");
}

// A reference: a UID in the binary form, a dictionary holding only an
// integer "CF$UID" in the XML form.
std::optional<uint64_t> referenceOf(plist_t node)
{
    if (!node)
        return std::nullopt;
    uint64_t index = 0;
    if (plist_get_node_type(node) == PLIST_UID) {
        plist_get_uid_val(node, &index);
        return index;
    }
    if (plist_get_node_type(node) != PLIST_DICT || plist_dict_get_size(node) != 1)
        return std::nullopt;
    plist_t uid = plist_dict_get_item(node, "CF$UID");
    if (!uid || plist_get_node_type(uid) != PLIST_UINT)
        return std::nullopt;
    plist_get_uint_val(uid, &index);
    return index;
}

class Reader {
public:
    Reader(plist_t objects, JsonDocument::AllocatorType& allocator)
        : m_objects(objects)
        , m_count(plist_array_get_size(objects))
        , m_visiting(m_count, false)
        , m_allocator(allocator)
    {
    }

    // The object that `reference` (a reference node) points at.
    bool read(plist_t reference, JsonValue& out, unsigned depth)
    {
        const auto index = referenceOf(reference);
        // Index 0 is "$null": nothing a dictionary or an array can hold.
        if (!index || *index == 0 || *index >= m_count || depth > KeyedUnarchiver::maxDepth
            || ++m_values > KeyedUnarchiver::maxValues || m_visiting[*index])
            return false;
        m_visiting[*index] = true;
        const bool read = readObject(plist_array_get_item(m_objects, uint32_t(*index)), out, depth);
        m_visiting[*index] = false;
        return read;
    }

private:
    bool readObject(plist_t object, JsonValue& out, unsigned depth)
    {
        if (plist_get_node_type(object) != PLIST_DICT)
            return convertPlistLeaf(object, out, m_allocator);
        switch (classOf(object)) {
        case ArchivedClass::Dictionary:
            return readDictionary(object, out, depth);
        case ArchivedClass::Array:
            return readArray(plist_dict_get_item(object, "NS.objects"), out, depth);
        case ArchivedClass::String:
            if (auto text = stringOf(plist_dict_get_item(object, "NS.string"))) {
                out.SetString(text->data(), rapidjson::SizeType(text->size()), m_allocator);
                return true;
            }
            return false;
        case ArchivedClass::Unknown:
            return false;
        }
        return false;
    }

    ArchivedClass classOf(plist_t object) const
    {
        const auto index = referenceOf(plist_dict_get_item(object, "$class"));
        if (!index || *index == 0 || *index >= m_count)
            return ArchivedClass::Unknown;
        plist_t description = plist_array_get_item(m_objects, uint32_t(*index));
        if (plist_get_node_type(description) != PLIST_DICT)
            return ArchivedClass::Unknown;
        const auto name = stringOf(plist_dict_get_item(description, "$classname"));
        if (name == "NSDictionary" || name == "NSMutableDictionary")
            return ArchivedClass::Dictionary;
        if (name == "NSArray" || name == "NSMutableArray")
            return ArchivedClass::Array;
        if (name == "NSString" || name == "NSMutableString")
            return ArchivedClass::String;
        return ArchivedClass::Unknown;
    }

    bool readDictionary(plist_t object, JsonValue& out, unsigned depth)
    {
        plist_t keys = plist_dict_get_item(object, "NS.keys");
        plist_t values = plist_dict_get_item(object, "NS.objects");
        if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(values) != PLIST_ARRAY
            || plist_array_get_size(keys) != plist_array_get_size(values))
            return false;
        out.SetObject();
        for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
            JsonValue key;
            JsonValue value;
            if (!read(plist_array_get_item(keys, i), key, depth + 1) || !key.IsString()
                || !read(plist_array_get_item(values, i), value, depth + 1))
                return false;
            // A later entry under the same key wins, as it does when a dictionary is filled.
            out.RemoveMember(key);
            out.AddMember(std::move(key), std::move(value), m_allocator);
        }
        return true;
    }

    bool readArray(plist_t elements, JsonValue& out, unsigned depth)
    {
        if (!elements || plist_get_node_type(elements) != PLIST_ARRAY)
            return false;
        out.SetArray();
        for (uint32_t i = 0; i < plist_array_get_size(elements); ++i) {
            JsonValue element;
            if (!read(plist_array_get_item(elements, i), element, depth + 1))
                return false;
            out.PushBack(std::move(element), m_allocator);
        }
        return true;
    }

    plist_t m_objects;
    const uint32_t m_count;
    std::vector<bool> m_visiting;
    JsonDocument::AllocatorType& m_allocator;
    size_t m_values { 0 };
};

} // namespace

std::optional<JsonDocument> KeyedUnarchiver::unarchiveObjectWithData(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > maxArchiveBytes)
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &raw);
    PlistHandle archive(raw);
    if (!archive || plist_get_node_type(archive.get()) != PLIST_DICT
        || stringOf(plist_dict_get_item(archive.get(), "$archiver")) != archiverName)
        return std::nullopt;
    plist_t objects = plist_dict_get_item(archive.get(), "$objects");
    plist_t top = plist_dict_get_item(archive.get(), "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return std::nullopt;
    JsonDocument document;
    Reader reader(objects, document.GetAllocator());
    if (!reader.read(plist_dict_get_item(top, "root"), document, 0))
        return std::nullopt;
    return document;
}

} // namespace vorel
