/*
 * Keeps the settings as members of one in-memory JSON object, loaded once by the constructor.
 * Getters look a key up through find() and check the stored type; the typed setters build a JSON
 * value and hand it to setValue(), which replaces or adds the member. m_lock guards the object,
 * and find() relies on its caller holding it. Changes stay in memory until synchronize() writes
 * the whole object out.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "rt2/base/Log.h"

#include <fstream>
#include <sstream>

namespace vorel {

namespace {

// The defaults are a handful of short values; anything far larger is not ours.
constexpr std::uintmax_t maxFileBytes = 16 << 20;

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    // A new document is null, while member lookups need an object; the early returns below leave
    // this empty one in place.
    m_values.SetObject();
    std::error_code error;
    if (!std::filesystem::exists(m_file, error))
        return;
    const auto size = std::filesystem::file_size(m_file, error);
    // Checked before the read, so an oversized file is not pulled into memory; exactly 16 MiB
    // (16777216 bytes) still loads.
    if (error || size > maxFileBytes) {
        log(LogLevel::Error, "UserDefaults: cannot read %s", m_file.c_str());
        return;
    }
    std::ifstream in(m_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    auto parsed = parseJson(text.str(), JsonNumbers::AsNumbers, &reason);
    if (!parsed || !parsed->IsObject()) {
        log(LogLevel::Error, "UserDefaults: %s is not a JSON object (%s); starting empty", m_file.c_str(),
            reason.c_str());
        return;
    }
    m_values = std::move(*parsed);
}

std::filesystem::path UserDefaults::standardFile(const ApplicationPaths& paths)
{
    return paths.library() / "Preferences" / "standard.json";
}

const JsonValue* UserDefaults::find(std::string_view key) const
{
    // StringRef borrows the key's bytes without copying, which is enough for a key that lives only
    // for the lookup.
    auto member = m_values.FindMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
    return member == m_values.MemberEnd() ? nullptr : &member->value;
}

bool UserDefaults::hasKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    return find(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    const JsonValue* value = find(key);
    if (!value || !value->IsString())
        return std::nullopt;
    return std::string(value->GetString(), value->GetStringLength());
}

std::optional<int64_t> UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    const JsonValue* value = find(key);
    // A stored 2.5 is not rounded but gives nullopt; a switch reads as 1 or 0.
    if (value && value->IsInt64())
        return value->GetInt64();
    if (value && value->IsBool())
        return value->GetBool() ? 1 : 0;
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    const JsonValue* value = find(key);
    if (!value || !value->IsNumber())
        return std::nullopt;
    return value->GetDouble();
}

std::optional<bool> UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    const JsonValue* value = find(key);
    if (value && value->IsBool())
        return value->GetBool();
    // Fractions count as on too: 0.5 gives true.
    if (value && value->IsNumber())
        return value->GetDouble() != 0;
    return std::nullopt;
}

void UserDefaults::setValue(std::string_view key, JsonValue&& value)
{
    std::lock_guard guard(m_lock);
    auto& allocator = m_values.GetAllocator();
    auto member = m_values.FindMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
    if (member != m_values.MemberEnd()) {
        member->value = std::move(value);
        return;
    }
    // The new key is copied into the document's allocator, since the member outlives the caller's
    // view.
    m_values.AddMember(JsonValue(key.data(), rapidjson::SizeType(key.size()), allocator), std::move(value), allocator);
}

void UserDefaults::setStringForKey(std::string_view value, std::string_view key)
{
    JsonValue text;
    {
        // The text is copied with the document's allocator, which other threads use too, hence the
        // lock. The scope ends before setValue(), which locks the same non-recursive mutex and
        // would deadlock.
        std::lock_guard guard(m_lock);
        text.SetString(value.data(), rapidjson::SizeType(value.size()), m_values.GetAllocator());
    }
    setValue(key, std::move(text));
}

void UserDefaults::setIntegerForKey(int64_t value, std::string_view key)
{
    setValue(key, JsonValue(value));
}

void UserDefaults::setDoubleForKey(double value, std::string_view key)
{
    setValue(key, JsonValue(value));
}

void UserDefaults::setBoolForKey(bool value, std::string_view key)
{
    setValue(key, JsonValue(value));
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard guard(m_lock);
    // An absent key changes nothing. RapidJSON fills the gap with the last member, so the order of
    // members may change.
    m_values.RemoveMember(JsonValue(rapidjson::StringRef(key.data(), key.size())));
}

Status UserDefaults::synchronize()
{
    std::string text;
    {
        std::lock_guard guard(m_lock);
        // Only the text is made under the lock, so disk work does not hold up other threads'
        // calls.
        text = toJsonText(m_values);
    }
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error)
        return Status::ioError("cannot create " + m_file.parent_path().string() + ": " + error.message());
    return writeFileAtomically(m_file, text, 0644);
}

} // namespace vorel
