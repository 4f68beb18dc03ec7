#include "platform/security/Keychain.h"

#include "platform/foundation/AtomicFile.h"
#include "rt2/base/Json.h"
#include "rt2/base/Log.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vorel {

namespace {

constexpr std::uintmax_t maxFileBytes = 1 << 20;

// The items as {"items": [{"service", "account", "password"}, ...]}; an empty
// list when the file is missing, and nullopt when it exists but cannot be read.
std::optional<JsonDocument> readItems(const std::filesystem::path& file)
{
    JsonDocument items;
    items.SetObject();
    items.AddMember("items", JsonValue(rapidjson::kArrayType), items.GetAllocator());
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return items;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxFileBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parseJson(text.str());
    if (!parsed || !parsed->IsObject() || !parsed->HasMember("items") || !(*parsed)["items"].IsArray())
        return std::nullopt;
    return parsed;
}

bool matches(const JsonValue& item, std::string_view service, std::string_view account)
{
    if (!item.IsObject() || !item.HasMember("service") || !item.HasMember("account") || !item["service"].IsString()
        || !item["account"].IsString())
        return false;
    return std::string_view(item["service"].GetString(), item["service"].GetStringLength()) == service
        && std::string_view(item["account"].GetString(), item["account"].GetStringLength()) == account;
}

} // namespace

Keychain::Keychain(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::optional<std::string> Keychain::genericPassword(std::string_view service, std::string_view account) const
{
    std::lock_guard guard(m_lock);
    auto items = readItems(file());
    if (!items) {
        log(LogLevel::Error, "Keychain: %s cannot be read", file().c_str());
        return std::nullopt;
    }
    for (const auto& item : (*items)["items"].GetArray()) {
        if (matches(item, service, account) && item.HasMember("password") && item["password"].IsString())
            return std::string(item["password"].GetString(), item["password"].GetStringLength());
    }
    return std::nullopt;
}

Status Keychain::setGenericPassword(std::string_view password, std::string_view service, std::string_view account)
{
    const std::string secret(password);
    return update(service, account, &secret);
}

Status Keychain::deleteGenericPassword(std::string_view service, std::string_view account)
{
    return update(service, account, nullptr);
}

Status Keychain::update(std::string_view service, std::string_view account, const std::string* password)
{
    std::lock_guard guard(m_lock);
    auto items = readItems(file());
    if (!items)
        return Status::dataLoss("Keychain: " + file().string() + " cannot be read");
    auto& allocator = items->GetAllocator();
    JsonValue& list = (*items)["items"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        if (matches(list[i], service, account)) {
            list.Erase(list.Begin() + i);
            break;
        }
    }
    if (password) {
        JsonValue item(rapidjson::kObjectType);
        item.AddMember("service", JsonValue(service.data(), rapidjson::SizeType(service.size()), allocator), allocator);
        item.AddMember("account", JsonValue(account.data(), rapidjson::SizeType(account.size()), allocator), allocator);
        item.AddMember(
            "password", JsonValue(password->data(), rapidjson::SizeType(password->size()), allocator), allocator);
        list.PushBack(std::move(item), allocator);
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error)
        return Status::ioError("Keychain: cannot create " + m_folder.string() + ": " + error.message());
    // The folder may have been made by someone else with a wider mode.
    if (::chmod(m_folder.c_str(), 0700) != 0)
        return Status::ioError("Keychain: cannot restrict " + m_folder.string());
    return writeFileAtomically(file(), toJsonText(*items), 0600);
}

} // namespace vorel
