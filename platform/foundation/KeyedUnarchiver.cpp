/*
 * Turns the flat object table of a keyed archive into one nested JSON document. The entry point
 * checks the outer shape of the parsed property list and hands the root reference to a Reader. The
 * Reader looks the reference up in the table, picks a way to read the object by node type or class
 * name, and recurses into what a dictionary or array holds. A skipped value costs only its own
 * entry, while damage travels up through the recursion and ends in nullopt.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/PlistNode.h"
#include "rt2/base/Log.h"

#include <string>
#include <vector>

namespace vorel {

namespace {

constexpr const char* archiverName = "NSKeyedArchiver";
// A class name from the archive is logged cut to this many bytes.
constexpr size_t maxLoggedClassName = 64;

// Other is an instance with a readable class name that is not handled here, which is skipped;
// Damaged means the class could not be determined, which fails the archive.
enum class ArchivedClass { Dictionary, Array, String, Other, Damaged };

// What reading one object came to: a value, a value of a class this reader
// does not take (left out of the dictionary or array that holds it), or a
// fault that makes the whole archive unreadable.
enum class Outcome { Read, Skipped, Damaged };

// Nullopt for a missing node or one that is no string, so callers can pass a dictionary lookup
// straight in. PlistText frees the library's copy on return.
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
    // The size must be exactly one, so a dictionary with further entries beside "CF$UID" is not
    // taken for a reference.
    if (plist_get_node_type(node) != PLIST_DICT || plist_dict_get_size(node) != 1)
        return std::nullopt;
    plist_t uid = plist_dict_get_item(node, "CF$UID");
    if (!uid || plist_get_node_type(uid) != PLIST_UINT)
        return std::nullopt;
    plist_get_uint_val(uid, &index);
    return index;
}

// Serves one archive: the value budget, the skip count and the visiting marks run across the whole
// recursion.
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
    Outcome read(plist_t reference, JsonValue& out, unsigned depth)
    {
        // The range test comes before m_visiting is indexed. The root is at depth 0, so depth 64
        // is still read and 65 is damage. Keys and skipped values use up the value budget too.
        const auto index = referenceOf(reference);
        // Index 0 is "$null": nothing a dictionary or an array can hold.
        if (!index || *index == 0 || *index >= m_count || depth > KeyedUnarchiver::maxDepth
            || ++m_values > KeyedUnarchiver::maxValues || m_visiting[*index])
            return Outcome::Damaged;
        // Marked only while the object is being read: meeting it again below itself is a cycle,
        // but two siblings may refer to the same object and each get a copy.
        m_visiting[*index] = true;
        const Outcome outcome = readObject(plist_array_get_item(m_objects, uint32_t(*index)), out, depth);
        m_visiting[*index] = false;
        return outcome;
    }

    // How many values were left out, and the class of the first.
    size_t skippedCount() const { return m_skipped; }
    const std::string& firstSkippedClass() const { return m_firstSkippedClass; }

private:
    // Plain table entries are leaves; a dictionary entry is an instance whose "$class" decides how
    // it is read.
    Outcome readObject(plist_t object, JsonValue& out, unsigned depth)
    {
        if (plist_get_node_type(object) != PLIST_DICT) {
            // A data value is written in the table as it is.
            if (plist_get_node_type(object) == PLIST_DATA)
                return skip("NSData");
            if (plist_get_node_type(object) == PLIST_DATE)
                return skip("NSDate");
            return convertPlistLeaf(object, out, m_allocator) ? Outcome::Read : Outcome::Damaged;
        }
        std::string name;
        switch (classOf(object, name)) {
        case ArchivedClass::Dictionary:
            return readDictionary(object, out, depth);
        case ArchivedClass::Array:
            return readArray(plist_dict_get_item(object, "NS.objects"), out, depth);
        case ArchivedClass::String:
            if (auto text = stringOf(plist_dict_get_item(object, "NS.string"))) {
                out.SetString(text->data(), rapidjson::SizeType(text->size()), m_allocator);
                return Outcome::Read;
            }
            return Outcome::Damaged;
        case ArchivedClass::Other:
            return skip(name);
        case ArchivedClass::Damaged:
            return Outcome::Damaged;
        }
        return Outcome::Damaged;
    }

    // Counts per reference, not per object: one date referred to three times adds three.
    Outcome skip(std::string_view className)
    {
        if (m_skipped++ == 0)
            m_firstSkippedClass = className.substr(0, maxLoggedClassName);
        return Outcome::Skipped;
    }

    // The class of an instance; its name in `name` when it is one this reader does not take.
    ArchivedClass classOf(plist_t object, std::string& name) const
    {
        // The class description is looked up directly, not through read(), so it uses none of the
        // value budget.
        const auto index = referenceOf(plist_dict_get_item(object, "$class"));
        if (!index || *index == 0 || *index >= m_count)
            return ArchivedClass::Damaged;
        plist_t description = plist_array_get_item(m_objects, uint32_t(*index));
        if (plist_get_node_type(description) != PLIST_DICT)
            return ArchivedClass::Damaged;
        const auto className = stringOf(plist_dict_get_item(description, "$classname"));
        if (!className)
            return ArchivedClass::Damaged;
        // Only the exact class name is compared, so a subclass under its own name counts as Other.
        if (className == "NSDictionary" || className == "NSMutableDictionary")
            return ArchivedClass::Dictionary;
        if (className == "NSArray" || className == "NSMutableArray")
            return ArchivedClass::Array;
        if (className == "NSString" || className == "NSMutableString")
            return ArchivedClass::String;
        name = *className;
        return ArchivedClass::Other;
    }

    // Keys and values are parallel arrays, entry i of one belonging to entry i of the other, hence
    // the equal sizes.
    Outcome readDictionary(plist_t object, JsonValue& out, unsigned depth)
    {
        plist_t keys = plist_dict_get_item(object, "NS.keys");
        plist_t values = plist_dict_get_item(object, "NS.objects");
        if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(values) != PLIST_ARRAY
            || plist_array_get_size(keys) != plist_array_get_size(values))
            return Outcome::Damaged;
        out.SetObject();
        for (uint32_t i = 0; i < plist_array_get_size(keys); ++i) {
            JsonValue key;
            JsonValue value;
            // A key of a skipped class is damage too, since its value would have no name to go
            // under.
            if (read(plist_array_get_item(keys, i), key, depth + 1) != Outcome::Read || !key.IsString())
                return Outcome::Damaged;
            const Outcome outcome = read(plist_array_get_item(values, i), value, depth + 1);
            if (outcome == Outcome::Damaged)
                return Outcome::Damaged;
            // Leaves before the removal below, so with keys a, a and values 1, date the first
            // entry stays and a is 1.
            if (outcome == Outcome::Skipped)
                continue;
            // A later entry under the same key wins, as it does when a dictionary is filled.
            out.RemoveMember(key);
            out.AddMember(std::move(key), std::move(value), m_allocator);
        }
        return Outcome::Read;
    }

    // Skipped elements leave no gap: 1, date, 3 becomes [1, 3], so later elements move down.
    Outcome readArray(plist_t elements, JsonValue& out, unsigned depth)
    {
        if (!elements || plist_get_node_type(elements) != PLIST_ARRAY)
            return Outcome::Damaged;
        out.SetArray();
        for (uint32_t i = 0; i < plist_array_get_size(elements); ++i) {
            JsonValue element;
            const Outcome outcome = read(plist_array_get_item(elements, i), element, depth + 1);
            if (outcome == Outcome::Damaged)
                return Outcome::Damaged;
            if (outcome == Outcome::Read)
                out.PushBack(std::move(element), m_allocator);
        }
        return Outcome::Read;
    }

    plist_t m_objects;
    // Declared before m_visiting, whose size is initialized from it.
    const uint32_t m_count;
    std::vector<bool> m_visiting;
    JsonDocument::AllocatorType& m_allocator;
    size_t m_values { 0 };
    size_t m_skipped { 0 };
    std::string m_firstSkippedClass;
};

} // namespace

std::optional<JsonDocument> KeyedUnarchiver::unarchiveObjectWithData(std::string_view bytes)
{
    // The size limit also keeps the length within uint32_t for the parser call.
    if (bytes.empty() || bytes.size() > maxArchiveBytes)
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &raw);
    // Owns the whole tree; the nodes fetched below are borrowed from it, so it must outlive the
    // reader.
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
    // The document is itself the root value. A missing root reference reads as Damaged, and a
    // skipped root also gives nullopt, before the warning.
    if (reader.read(plist_dict_get_item(top, "root"), document, 0) != Outcome::Read)
        return std::nullopt;
    if (reader.skippedCount() > 0)
        log(LogLevel::Warning, "KeyedUnarchiver: %zu value(s) of classes it does not read left out, the first a %s",
            reader.skippedCount(), reader.firstSkippedClass().c_str());
    return document;
}

} // namespace vorel
