// The resource cache: lookup order, the index of decided URLs, freshness and
// the header files.
//
// Departures from the first design, each pinned by a test:
// - Header files are written to "#header#temp" and renamed, so a reader never
//   sees half a file and a crash never leaves one
//   (ResourceCacheTest.HeaderFileIsReplacedWhole).
// - A header file that is not whole (see parseCacheHeaders) counts as absent:
//   no freshness, no validators, no headers, no charset; the next download
//   replaces it (ResourceCacheTest.CorruptHeaderFilesAreReplaced).
// - Validators are read from the parsed headers rather than by searching the
//   text for "etag", which also matched inside other names such as
//   "X-Etag-Source" (ResourceCacheTest.ValidatorsComeFromTheirOwnHeaders).
// - A full response (200, 301 to 303) replaces the saved headers instead of
//   being merged into them: merged, an old ETag, max-age or saved 301 outlived
//   the response that dropped it. A 304 still updates them
//   (ResourceCacheTest.FullResponseReplacesSavedHeaders).
// - A saved 301 needs no body file (a redirect has none to keep), and its
//   Location is resolved against the URL that answered
//   (NetworkCacheTest.SavedPermanentRedirectIsFollowedWithoutARequest).
// - A response that said no-store or no-cache is not marked as cached after
//   its download, so the next request for it asks the server again
//   (NetworkCacheTest.NoStoreIsFetchedEveryTime).
// - Names that could leave the cache folder are refused (they cannot be made
//   by the escaping; the check keeps it that way).
#include "rt2/resources/ResourceCache.h"

#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/Url.h"
#include "rt2/resources/CacheFileName.h"
#include "rt2/resources/CacheHeaders.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/SafePath.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

namespace vorel {

namespace {

std::optional<HttpResponseHeader> readHeaderFile(const std::string& path)
{
    const DataBuffer data = readDiskFile(path + "#header");
    if (data.isNull())
        return std::nullopt;
    return parseCacheHeaders(std::string_view(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize())));
}

// The body's modification time set to `seconds`, so that freshness measured
// from the file agrees with the cache's clock.
void touchFile(const std::string& path, int64_t seconds)
{
    const timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

ResourceCache::ResourceCache(int32_t runtimeMode, std::string cacheDirectory, EpochClock clock)
    : m_assetsRoot(RuntimeOptions::get("assetsRoot", "game/"))
    , m_runtimeMode(runtimeMode)
    , m_cacheDirectory(std::move(cacheDirectory))
    , m_clock(std::move(clock))
{
    m_index.max_load_factor(1.0f);
    if (!m_cacheDirectory.empty() && m_cacheDirectory.back() != '/')
        m_cacheDirectory += '/';
}

int64_t ResourceCache::now() const
{
    return m_clock ? m_clock() : int64_t(std::time(nullptr));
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
    if (!parsed.isValid()) {
        log(LogLevel::Error, "ResourceCache: game URL %s cannot be parsed", url.c_str());
        return;
    }
    parsed.removeLastPathComponent();
    m_baseUrl = std::string(parsed.scheme()) + "://" + (parsed.host() ? parsed.host() : "") + "/"
        + (parsed.path() ? parsed.path() : "");
    m_baseDir = dirName(makeCacheFileName(m_baseUrl).pathPart);
}

void ResourceCache::reset()
{
    m_baseUrl.clear();
    m_preloadPath.clear();
    FileUtils::getInstance().unmountAllPackages();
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

std::string ResourceCache::relativeName(const std::string& name) const
{
    if (m_baseDir.empty())
        return fileName(name);
    if (name.starts_with(m_baseDir))
        return name.substr(m_baseDir.size());
    return name;
}

bool ResourceCache::find(const std::string& url, CacheRecord& record, std::string* location)
{
    if (url.empty())
        return false;
    if (auto found = m_index.find(url); found != m_index.end()) {
        record = found->second.record;
        if (location)
            *location = found->second.location;
        return true;
    }
    if (m_cacheDirectory.empty() || !makeCacheFileName(url).full.size())
        return false;
    IndexEntry entry { { url, "", CacheRecord::MustDownload }, {} };
    resolve(entry.record, entry.location);
    if (entry.record.path.empty())
        return false;
    record = entry.record;
    if (location)
        *location = entry.location;
    m_index.emplace(url, std::move(entry));
    return true;
}

bool ResourceCache::lookup(const std::string& url, CacheRecord& record)
{
    return find(resolveUrl(url), record, nullptr);
}

void ResourceCache::resolve(CacheRecord& record, std::string& location) const
{
    const CacheFileName name = makeCacheFileName(record.url);
    if (!isContainedRelativePath(name.full)) {
        log(LogLevel::Error, "ResourceCache: %s has no safe cache name", record.url.c_str());
        return;
    }
    const std::string rel = relativeName(name.pathPart);
    if (m_runtimeMode == 0 && !m_preloadPath.empty()) {
        if (isRegularFile(m_preloadPath + name.pathPart)) {
            record = { record.url, m_preloadPath + name.pathPart, CacheRecord::Preloaded };
            return;
        }
        if (!isAbsolutePath(rel) && isRegularFile(m_preloadPath + rel)) {
            record = { record.url, m_preloadPath + rel, CacheRecord::Preloaded };
            return;
        }
    }
    if (!isAbsolutePath(rel) && FileUtils::getInstance().isFileInPackages(rel)) {
        record = { record.url, rel, CacheRecord::InPackage };
        return;
    }
    if (m_runtimeMode == 0 && isBundleFile(m_assetsRoot + rel)) {
        record = { record.url, m_assetsRoot + rel, CacheRecord::InBundleAssets };
        return;
    }
    record.path = m_cacheDirectory + name.full;
    std::string target;
    if (!isFresh(record.path, &target))
        return;
    if (!target.empty()) {
        const Url resolved(record.url, target);
        if (resolved.isValid()) {
            record.code = CacheRecord::SavedRedirect;
            location = resolved.toString();
        }
    } else if (isRegularFile(record.path)) {
        record.code = CacheRecord::Fresh;
    }
}

bool ResourceCache::isFresh(const std::string& path, std::string* location) const
{
    if (location)
        location->clear();
    if (m_runtimeMode == 1 || m_baseUrl.empty() || path.empty())
        return false;
    const auto headers = readHeaderFile(path);
    if (!headers)
        return false;
    const int32_t status = getSavedResponseCode(*headers);
    if (status == 301) {
        const std::string target = headers->get("Location");
        if (target.empty())
            return false;
        if (location)
            *location = target;
        return true;
    }

    const CacheControlFlags control = getCacheControlFlags(*headers);
    if (control.flags & (CacheControl::noCache | CacheControl::noStore | CacheControl::pragmaNoCache))
        return false;
    const int64_t now = this->now();
    auto saveTime = [&] {
        const auto saved = getSaveTime(*headers);
        return saved && *saved > 0 ? *saved : getModificationTime(path);
    };
    if (control.flags & CacheControl::maxAge)
        return now <= saveTime() + control.maxAge;

    const int64_t date = getHeaderTime(*headers, "Date").value_or(std::atoll(headers->get(responseTimeHeader).c_str()));
    if (const auto expires = getHeaderTime(*headers, "Expires"))
        return *expires > date && now <= saveTime() + (*expires - date);
    if (status == 200 && !(control.flags & CacheControl::mustRevalidate)) {
        const auto lastModified = getHeaderTime(*headers, "Last-Modified");
        if (lastModified && date >= *lastModified) {
            if (saveTime() + (date - *lastModified) / 10 < now)
                return false;
        } else if (!lastModified && !control.present) {
            return false;
        }
    }
    return headers->find("etag") != headers->end();
}

void ResourceCache::markCached(const std::string& url)
{
    auto found = m_index.find(url);
    if (found == m_index.end() || found->second.record.code != CacheRecord::MustDownload)
        return;
    if (const auto headers = readHeaderFile(found->second.record.path)) {
        const uint32_t flags = getCacheControlFlags(*headers).flags;
        if (flags & (CacheControl::noCache | CacheControl::noStore | CacheControl::pragmaNoCache))
            return;
    }
    found->second.record.code = CacheRecord::Fresh;
}

CacheValidators ResourceCache::readValidators(const std::string& path) const
{
    if (!isAbsolutePath(path) || !isRegularFile(path))
        return {};
    const auto headers = readHeaderFile(path);
    if (!headers)
        return {};
    return { headers->get("Last-Modified"), headers->get("ETag") };
}

int32_t ResourceCache::saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status)
{
    if (path.empty() || (status != 200 && (status < 301 || status > 304)))
        return 0;
    HttpResponseHeader saved;
    if (status == 304) {
        if (auto existing = readHeaderFile(path))
            saved = std::move(*existing);
        saved.merge(headers);
    } else {
        saved = headers;
    }
    const std::string text = formatCacheHeaders(saved);
    const std::string headerPath = path + "#header";
    const std::string tempPath = headerPath + "#temp";
    if (!makeParentDirectories(headerPath) || !writeFile(tempPath, text.data(), text.size())
        || !renameFile(tempPath, headerPath)) {
        log(LogLevel::Error, "Could not save headers: %s", headerPath.c_str());
        removeFile(tempPath);
        return 0;
    }
    if (status == 304)
        touchFile(path, now());
    return 0;
}

std::string ResourceCache::recordPath(const std::string& url) const
{
    if (auto found = m_index.find(url); found != m_index.end())
        return found->second.record.path;
    const CacheFileName name = makeCacheFileName(url);
    if (m_cacheDirectory.empty() || !isContainedRelativePath(name.full))
        return {};
    return m_cacheDirectory + name.full;
}

std::string ResourceCache::getHeadersJson(const std::string& url) const
{
    const std::string path = recordPath(url);
    if (!isAbsolutePath(path) || !isRegularFile(path))
        return "{}";
    const auto headers = readHeaderFile(path);
    return headers ? headers->toJson() : "{}";
}

std::string ResourceCache::getCharset(const std::string& url) const
{
    const std::string path = recordPath(url);
    if (!isAbsolutePath(path))
        return {};
    const auto headers = readHeaderFile(path);
    return headers ? getContentCharset(*headers) : std::string();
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
