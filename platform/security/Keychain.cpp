/*
 * Each call reads the whole JSON file, and a write edits the parsed list and replaces the file, so
 * no item is cached between calls. The setters and the delete turn their arguments into changes
 * for one shared update, which checks sizes, takes the lock, reads, edits and writes. Reading can
 * itself alter the disk, because a damaged file is moved aside on the way, so lookups hold the
 * same lock as updates.
 */
#include "platform/security/Keychain.h"

#include "platform/foundation/AtomicFile.h"
#include "rt2/base/Json.h"
#include "rt2/base/Log.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace vorel {

namespace {

// Has the shape readItems insists on, so callers can index "items" without testing for it.
JsonDocument emptyItems()
{
    JsonDocument items;
    items.SetObject();
    items.AddMember("items", JsonValue(rapidjson::kArrayType), items.GetAllocator());
    return items;
}

// The items as {"items": [{"service", "account", "password"}, ...]}: an empty
// list when the file is missing, and nullopt with the reason when it exists
// but is not such a file.
std::optional<JsonDocument> readItems(const std::filesystem::path& file, std::string& reason)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return emptyItems();
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is not loaded into memory. A file of exactly
    // the limit is accepted, matching the test update makes before it writes.
    if (size > Keychain::maxFileBytes) {
        reason = "larger than " + std::to_string(Keychain::maxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        reason = "unreadable";
        return std::nullopt;
    }
    auto parsed = parseJson(text.str());
    if (!parsed) {
        reason = "not JSON";
        return std::nullopt;
    }
    // The order matters: rapidjson requires an object for HasMember and an existing member for the
    // index operator. The entries themselves are not checked here; matches does that one by one.
    if (!parsed->IsObject() || !parsed->HasMember("items") || !(*parsed)["items"].IsArray()) {
        reason = "not a list of items";
        return std::nullopt;
    }
    return parsed;
}

// Moves a damaged file out of the way, to the first free
// "keychain.json.damaged[.N]" beside it, kept readable by the user alone.
void moveAside(const std::filesystem::path& file, const std::string& reason)
{
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::error_code error;
    // Tries ".damaged", then ".damaged.1" and so on up to ".damaged.99". The bound ends the search
    // even if every name is taken, and the rename then replaces the last one.
    for (int n = 1; std::filesystem::exists(aside, error) && n < 100; ++n) {
        aside = file;
        aside += ".damaged." + std::to_string(n);
    }
    ::chmod(file.c_str(), 0600);
    std::filesystem::rename(file, aside, error);
    if (error) {
        // Not movable: it goes, or no item could ever be kept again.
        std::filesystem::remove(file, error);
        log(LogLevel::Error, "Keychain: %s is damaged (%s) and was removed", file.c_str(), reason.c_str());
        return;
    }
    log(LogLevel::Error, "Keychain: %s is damaged (%s); moved to %s and started afresh", file.c_str(), reason.c_str(),
        aside.c_str());
}

// The items of `file`; a damaged file is moved aside and gives none.
JsonDocument readOrRecover(const std::filesystem::path& file)
{
    std::string reason;
    // Moved out because a rapidjson document cannot be copied.
    if (auto items = readItems(file, reason))
        return std::move(*items);
    moveAside(file, reason);
    return emptyItems();
}

// An entry of the wrong shape matches nothing, so it is passed over and stays in the list when the
// file is rewritten. Comparing by stored length keeps text after an embedded NUL significant.
bool matches(const JsonValue& item, std::string_view service, std::string_view account)
{
    if (!item.IsObject() || !item.HasMember("service") || !item.HasMember("account") || !item["service"].IsString()
        || !item["account"].IsString())
        return false;
    return std::string_view(item["service"].GetString(), item["service"].GetStringLength()) == service
        && std::string_view(item["account"].GetString(), item["account"].GetStringLength()) == account;
}

// Passing the allocator makes rapidjson copy the characters, so the document does not depend on
// the caller's view staying alive.
JsonValue text(std::string_view value, JsonDocument::AllocatorType& allocator)
{
    return JsonValue(value.data(), rapidjson::SizeType(value.size()), allocator);
}

} // namespace

Keychain::Keychain(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::optional<std::string> Keychain::genericPassword(std::string_view service, std::string_view account) const
{
    std::lock_guard guard(m_lock);
    const JsonDocument items = readOrRecover(file());
    for (const auto& item : items["items"].GetArray()) {
        // A matching entry without a string password is skipped and the search goes on.
        if (matches(item, service, account) && item.HasMember("password") && item["password"].IsString())
            return std::string(item["password"].GetString(), item["password"].GetStringLength());
    }
    return std::nullopt;
}

Status Keychain::setGenericPassword(std::string_view password, std::string_view service, std::string_view account)
{
    const Change change { service, account, password };
    return update({ &change, 1 });
}

Status Keychain::setGenericPasswords(std::span<const Item> items)
{
    // The changes hold views into the caller's strings, which is enough because update finishes
    // with them before it returns. An empty span still rewrites the file with the items it had.
    std::vector<Change> changes;
    for (const Item& item : items)
        changes.push_back({ item.service, item.account, item.password });
    return update(changes);
}

Status Keychain::deleteGenericPassword(std::string_view service, std::string_view account)
{
    const Change change { service, account, std::nullopt };
    return update({ &change, 1 });
}

Status Keychain::update(std::span<const Change> changes)
{
    // The whole batch is checked before the lock is taken or the file read, so one oversized item
    // refuses all of them. 16384 bytes pass and 16385 do not.
    for (const Change& change : changes) {
        if (change.service.size() > maxItemBytes || change.account.size() > maxItemBytes
            || (change.password && change.password->size() > maxItemBytes))
            return Status::invalidArgument(
                "Keychain: an item larger than " + std::to_string(maxItemBytes) + " bytes is not kept");
    }
    std::lock_guard guard(m_lock);
    JsonDocument items = readOrRecover(file());
    auto& allocator = items.GetAllocator();
    JsonValue& list = items["items"];
    // Changes apply in order, so when a batch names the same service and account twice, the last
    // one wins. A replaced item moves to the end of the list.
    for (const Change& change : changes) {
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            if (matches(list[i], change.service, change.account)) {
                // Erasing shifts the later elements down, so the index is not used again and the
                // search stops at this match.
                list.Erase(list.Begin() + i);
                break;
            }
        }
        if (change.password) {
            JsonValue item(rapidjson::kObjectType);
            item.AddMember("service", text(change.service, allocator), allocator);
            item.AddMember("account", text(change.account, allocator), allocator);
            item.AddMember("password", text(*change.password, allocator), allocator);
            list.PushBack(std::move(item), allocator);
        }
    }
    // Until here only the copy in memory has changed, so returning on the size test below leaves
    // the stored items as they were.
    const std::string content = toJsonText(items);
    // Escapes can make a text six times its size: what would not read back is not written.
    if (content.size() > maxFileBytes)
        return Status::resourceExhausted(
            "Keychain: the items would take more than " + std::to_string(maxFileBytes) + " bytes");
    std::error_code error;
    // Succeeds without an error when the folder already exists. The mode is narrowed after this
    // and before the file is written, so the secrets are not placed in a folder that is still open
    // to others.
    std::filesystem::create_directories(m_folder, error);
    if (error)
        return Status::ioError("Keychain: cannot create " + m_folder.string() + ": " + error.message());
    // The folder may have been made by someone else with a wider mode.
    if (::chmod(m_folder.c_str(), 0700) != 0)
        return Status::ioError("Keychain: cannot restrict " + m_folder.string());
    return writeFileAtomically(file(), content, 0600);
}

} // namespace vorel
