// ResourceCache: turns the URL of a game resource into a local file and says
// whether that file may be used as it is or must be downloaded again. This is
// the part of the cache the network manager relies on; until the HTTP cache
// proper (freshness, preload directory, packages, bundle assets) takes its
// place, every lookup answers "must download" with the file the download
// goes to, and nothing becomes fresh. The methods are virtual so that tests
// can stand in a cache with other answers.
//
// Threads: main thread, except saveHeaders and readValidators, which only
// touch files and also run on the transport's delegate queue.
#pragma once

#include "rt2/resources/HttpResponseHeader.h"

#include <cstdint>
#include <string>

namespace vorel {

struct CacheRecord {
    // What a lookup found.
    enum Code : int32_t {
        MustDownload = 0, // path: the cache file to write
        Fresh = 2, // path: the cache file
        Preloaded = 3,
        InPackage = 4,
        InBundleAssets = 5,
        SavedRedirect = 6, // fetch the saved location instead
    };
    std::string url;
    std::string path;
    int32_t code { MustDownload };
};

struct CacheValidators {
    std::string lastModified;
    std::string etag;
};

class ResourceCache {
public:
    // Cache files live under `cacheDirectory` (with or without a trailing '/').
    ResourceCache(int32_t runtimeMode, std::string cacheDirectory);
    virtual ~ResourceCache() = default;
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Stores an absolute directory (a '/' appended); other paths are ignored.
    virtual void setPreloadPath(const std::string& path);
    // The game's URL: relative request URLs resolve against its directory.
    virtual void setBaseUrl(const std::string& url);
    // Forgets the base URL and the preload path.
    virtual void reset();

    // `url` made absolute against the base URL; "" when it cannot be parsed.
    virtual std::string resolveUrl(const std::string& url) const;
    // The record for an absolute URL; false for an empty one. For code
    // SavedRedirect, `location` (may be null) receives the saved target.
    virtual bool find(const std::string& url, CacheRecord& record, std::string* location);
    // A download of `url` ended well: its file may be used from now on.
    virtual void markCached(const std::string& url);
    // The validators saved for the cache file at `path` (empty when none).
    virtual CacheValidators readValidators(const std::string& path) const;
    // Keeps the headers of a response beside the file at `path`.
    virtual int32_t saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status);
    // The saved headers of `url` as a JSON object text, "{}" when none.
    virtual std::string getHeadersJson(const std::string& url) const;

    // {"url":...,"path":...,"code":...} with url and path as JSON strings.
    static std::string makeErrorJson(const std::string& url, const std::string& path, int64_t code);

    int32_t runtimeMode() const { return m_runtimeMode; }

protected:
    // The cache file of an absolute URL.
    std::string cacheFilePath(const std::string& url) const;

private:
    int32_t m_runtimeMode { 0 };
    std::string m_cacheDirectory;
    std::string m_baseUrl;
    std::string m_preloadPath;
};

} // namespace vorel
