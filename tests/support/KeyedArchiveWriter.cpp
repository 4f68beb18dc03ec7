/*
 * Turns a JSON value into a keyed archive, serialised as an XML or binary property list. Archiver
 * walks the value recursively and appends each node to one flat object table; containers hold
 * UIDs, which are indexes into that table. keyedArchiveOf() then wraps the finished table in the
 * archive's outer dictionary, points "root" at the first encoded entry and copies the serialised
 * bytes into a string.
 */
#include "tests/support/KeyedArchiveWriter.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <plist/plist.h>
#include <stdexcept>

namespace vorel::test {

namespace {

class Archiver {
public:
    Archiver()
        : m_objects(plist_new_array())
    {
        // Takes index 0, so the first value encoded gets index 1.
        plist_array_append_item(m_objects, plist_new_string("$null"));
    }
    // Frees whatever table is still held: the full one when encoding throws, or the empty
    // replacement after release().
    ~Archiver() { plist_free(m_objects); }
    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    // Returns the table index of the encoded value. `others` applies to this object only, since
    // the recursive calls leave it empty. For {"a": "b"} the table becomes "$null" 0, the
    // dictionary 1, "a" 2, "b" 3 and the NSDictionary description 4.
    uint64_t encode(const JsonValue& value, const std::vector<std::pair<std::string, ArchivedValue>>& others = {})
    {
        if (value.IsString())
            return stringIndex(value.GetString());
        if (value.IsBool())
            return append(plist_new_bool(value.GetBool()));
        // The integer checks come before IsNumber(), which holds for integers too and would store
        // them as reals.
        if (value.IsInt64())
            return append(plist_new_uint(uint64_t(value.GetInt64())));
        if (value.IsUint64())
            return append(plist_new_uint(value.GetUint64()));
        if (value.IsNumber())
            return append(plist_new_real(value.GetDouble()));
        if (value.IsObject()) {
            // The instance comes first, then what it refers to.
            const uint64_t self = append(plist_new_dict());
            plist_t keys = plist_new_array();
            plist_t values = plist_new_array();
            // Keys and values are appended in step, so that equal positions in the two arrays form
            // a pair.
            for (const auto& member : value.GetObject()) {
                plist_array_append_item(keys, plist_new_uid(encode(member.name)));
                plist_array_append_item(values, plist_new_uid(encode(member.value)));
            }
            for (const auto& [key, other] : others) {
                plist_array_append_item(keys, plist_new_uid(stringIndex(key)));
                plist_array_append_item(values, plist_new_uid(encode(other)));
            }
            fill(self, "NSDictionary", { { "NS.keys", keys }, { "NS.objects", values } });
            return self;
        }
        if (value.IsArray()) {
            const uint64_t self = append(plist_new_dict());
            plist_t elements = plist_new_array();
            for (const JsonValue& element : value.GetArray())
                plist_array_append_item(elements, plist_new_uid(encode(element)));
            fill(self, "NSArray", { { "NS.objects", elements } });
            return self;
        }
        // JSON null ends up here; a null entry can only be asked for through ArchivedValue::Null.
        throw std::invalid_argument("a keyed archive holds no null");
    }

    uint64_t encode(ArchivedValue value)
    {
        switch (value) {
        case ArchivedValue::Data:
            return append(plist_new_data("\x01\x02\x03", 3));
        case ArchivedValue::Date: {
            const uint64_t self = append(plist_new_dict());
            fill(self, "NSDate", { { "NS.time", plist_new_real(788918400.5) } });
            return self;
        }
        case ArchivedValue::Null: {
            const uint64_t self = append(plist_new_dict());
            fill(self, "NSNull", {});
            return self;
        }
        }
        // Reached only by a value outside the enumerators, as each case above returns.
        throw std::invalid_argument("no such archived value");
    }

    // Hands the object table over to the caller.
    plist_t release() { return std::exchange(m_objects, plist_new_array()); }

private:
    // The table takes ownership of `node`. Entries are never removed or reordered, so the returned
    // index stays valid.
    uint64_t append(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }

    // Keys and string values share this map: a text used as both gets one entry and the same UID
    // twice.
    uint64_t stringIndex(const std::string& text)
    {
        auto found = m_strings.find(text);
        if (found != m_strings.end())
            return found->second;
        return m_strings[text] = append(plist_new_string(text.c_str()));
    }

    // Completes the instance reserved at `self`, which takes ownership of the items. The class is
    // looked up last, so a description needed for the first time lands behind the instance's
    // contents.
    void fill(uint64_t self, const std::string& className, std::initializer_list<std::pair<const char*, plist_t>> items)
    {
        plist_t instance = plist_array_get_item(m_objects, uint32_t(self));
        for (const auto& [key, item] : items)
            plist_dict_set_item(instance, key, item);
        plist_dict_set_item(instance, "$class", plist_new_uid(classIndex(className)));
    }

    // Kept apart from m_strings, because a string that happens to read "NSArray" must not resolve
    // to the class description.
    uint64_t classIndex(const std::string& name)
    {
        auto found = m_classes.find(name);
        if (found != m_classes.end())
            return found->second;
        // The description names the class itself and then its ancestors; here every class sits
        // directly below NSObject.
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(name.c_str()));
        plist_t chain = plist_new_array();
        plist_array_append_item(chain, plist_new_string(name.c_str()));
        plist_array_append_item(chain, plist_new_string("NSObject"));
        plist_dict_set_item(description, "$classes", chain);
        return m_classes[name] = append(description);
    }

    plist_t m_objects;
    std::map<std::string, uint64_t> m_strings;
    std::map<std::string, uint64_t> m_classes;
};

} // namespace

std::string keyedArchiveOf(
    const JsonValue& root, PlistForm form, const std::vector<std::pair<std::string, ArchivedValue>>& others)
{
    // Only the object branch of encode() reads `others`; with another root they would be dropped
    // silently.
    if (!others.empty() && !root.IsObject())
        throw std::invalid_argument("only a dictionary takes further entries");
    Archiver archiver;
    const uint64_t rootIndex = archiver.encode(root, others);
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootIndex));
    plist_dict_set_item(archive, "$top", top);
    // The archive now owns the table, so plist_free(archive) and the archiver's destructor free
    // different arrays.
    plist_dict_set_item(archive, "$objects", archiver.release());
    char* raw = nullptr;
    uint32_t length = 0;
    if (form == PlistForm::Xml)
        plist_to_xml(archive, &raw, &length);
    else
        plist_to_bin(archive, &raw, &length);
    plist_free(archive);
    // The explicit length keeps zero bytes of the binary form. If serialising gave no buffer, the
    // result is empty.
    std::string bytes(raw ? raw : "", raw ? length : 0);
    std::free(raw);
    return bytes;
}

} // namespace vorel::test
