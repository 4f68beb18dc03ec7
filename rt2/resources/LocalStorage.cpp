/*
 * Mirrors one JSON file in an in-memory map. The constructor loads the file once; after that,
 * reads are answered from the map alone, while setItem, removeItem and clear change the map first
 * and then rewrite the whole file through synchronize. A failed write is only logged, so the map
 * can be ahead of the file until a later write succeeds.
 */
#include "rt2/resources/LocalStorage.h"

#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"

#include <cstdio>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

// '%' is not plain, so it is escaped too; otherwise the names "a/b" and "a%2Fb" would get the same
// file.
static bool isPlainFileNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string LocalStorage::suitePath(const std::string& folder, const std::string& suiteName)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    // The prefix keeps the empty identifier a proper file name.
    path += "suite-";
    // Taken as unsigned char so that a byte such as 0xC3 prints as %C3; a negative char would be
    // widened to FFFFFFC3.
    for (unsigned char c : suiteName) {
        if (isPlainFileNameByte(c)) {
            path += char(c);
            continue;
        }
        // Exactly '%', two hex digits and the terminating NUL.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        path += escaped;
    }
    return path + ".json";
}

LocalStorage::LocalStorage(const std::string& folder, const std::string& suiteName)
    : m_path(suitePath(folder, suiteName))
{
    load();
}

void LocalStorage::load()
{
    DataBuffer bytes = FileUtils::getInstance().getFileData(m_path, true);
    if (bytes.isNull())
        return;
    auto document = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.getBytes()), bytes.getSize()));
    if (!document || !document->IsObject()) {
        log(LogLevel::Warning, "LocalStorage: unreadable suite file %s, starting empty", m_path.c_str());
        return;
    }
    // Members that are not strings are skipped, so the next write drops them from the file. With
    // duplicate keys, emplace keeps the first.
    for (const auto& member : document->GetObject()) {
        if (member.value.IsString()) {
            m_values.emplace(std::string(member.name.GetString(), member.name.GetStringLength()),
                std::string(member.value.GetString(), member.value.GetStringLength()));
        }
    }
}

void LocalStorage::synchronize()
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    for (const auto& [key, value] : m_values) {
        writer.Key(key.data(), rapidjson::SizeType(key.size()));
        writer.String(value.data(), rapidjson::SizeType(value.size()));
    }
    writer.EndObject();

    // Written beside the suite and renamed over it, so that a crash keeps
    // either the old or the new suite whole; the file is flushed before the
    // rename and the folder after it, so a power cut cannot leave the renamed
    // file empty. Pinned by
    // LocalStorageTest.SuiteIsFlushedBeforeAndAfterTheRename.
    FileUtils& files = FileUtils::getInstance();
    if (!files.createParentDirectory(m_path)
        || !replaceFileDurably(m_path, m_path + ".tmp", text.GetString(), text.GetSize()))
        log(LogLevel::Error, "LocalStorage: cannot write %s", m_path.c_str());
}

std::string LocalStorage::getItemKeyList()
{
    log(LogLevel::Error, "LocalStorage::getItemKeyList");
    return {};
}

void LocalStorage::setItem(const std::string& key, const std::string& value)
{
    m_values[key] = value;
    synchronize();
}

Result<std::string> LocalStorage::getItem(const std::string& key)
{
    // A lookup through operator[] would insert an empty value, which the next write would save.
    auto found = m_values.find(key);
    if (found == m_values.end())
        return Status::notFound(key);
    return found->second;
}

void LocalStorage::removeItem(const std::string& key)
{
    // An absent key erases nothing, yet the file is still rewritten.
    m_values.erase(key);
    synchronize();
}

void LocalStorage::clear()
{
    m_values.clear();
    synchronize();
}

} // namespace vorel
