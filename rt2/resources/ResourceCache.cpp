// The network manager's view of the resource cache, answering "download" for
// every URL. Cache file names are a hash of the absolute URL, so no URL can
// name a file outside the cache directory.
#include "rt2/resources/ResourceCache.h"

#include "rt2/core/Url.h"
#include "rt2/resources/FileOperations.h"

#include <cinttypes>
#include <cstdio>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

ResourceCache::ResourceCache(int32_t runtimeMode, std::string cacheDirectory)
    : m_runtimeMode(runtimeMode)
    , m_cacheDirectory(std::move(cacheDirectory))
{
    if (!m_cacheDirectory.empty() && m_cacheDirectory.back() != '/')
        m_cacheDirectory += '/';
}

void ResourceCache::setPreloadPath(const std::string& path)
{
    if (!isAbsolutePath(path))
        return;
    m_preloadPath = path.back() == '/' ? path : path + '/';
}

void ResourceCache::setBaseUrl(const std::string& url)
{
    Url parsed(url);
    if (!parsed.isValid())
        return;
    parsed.removeLastPathComponent();
    m_baseUrl = std::string(parsed.scheme()) + "://" + (parsed.host() ? parsed.host() : "") + "/"
        + (parsed.path() ? parsed.path() : "");
}

void ResourceCache::reset()
{
    m_baseUrl.clear();
    m_preloadPath.clear();
}

std::string ResourceCache::resolveUrl(const std::string& url) const
{
    Url resolved;
    if (m_baseUrl.empty())
        resolved.assign(url);
    else
        resolved.resolve(m_baseUrl, url);
    return resolved.isValid() ? resolved.toString() : std::string();
}

std::string ResourceCache::cacheFilePath(const std::string& url) const
{
    // 64-bit FNV-1a: spreads URLs over names made only of hex digits.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016" PRIx64, hash);
    return m_cacheDirectory + name;
}

bool ResourceCache::find(const std::string& url, CacheRecord& record, std::string*)
{
    if (url.empty() || m_cacheDirectory.empty())
        return false;
    record = CacheRecord { url, cacheFilePath(url), CacheRecord::MustDownload };
    return true;
}

void ResourceCache::markCached(const std::string&) { }

CacheValidators ResourceCache::readValidators(const std::string&) const
{
    return {};
}

int32_t ResourceCache::saveHeaders(const std::string&, const HttpResponseHeader&, int32_t)
{
    return 0;
}

std::string ResourceCache::getHeadersJson(const std::string&) const
{
    return "{}";
}

std::string ResourceCache::makeErrorJson(const std::string& url, const std::string& path, int64_t code)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("url");
    writer.String(url.data(), rapidjson::SizeType(url.size()));
    writer.Key("path");
    writer.String(path.data(), rapidjson::SizeType(path.size()));
    writer.Key("code");
    writer.Int64(code);
    writer.EndObject();
    return std::string(text.GetString(), text.GetSize());
}

} // namespace vorel
