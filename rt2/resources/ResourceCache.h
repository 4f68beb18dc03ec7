// ResourceCache: turns the URL of a game resource into a local file. It looks,
// in this order, in the preload folder prepared beside the app, in the mounted
// game packages, in the bundle's assets folder and in the HTTP cache, and says
// whether the file found may be used as it is or must be fetched (again). It
// also keeps the HTTP cache: each response is a body file plus a "#header" file
// with the response's headers, from which freshness is decided and conditional
// requests are built. Cache files outlive the process.
//
// Threads: main thread, except saveHeaders and readValidators, which touch
// only files (never the index) and also run on the transport's delegate queue.
// The methods are virtual so that tests can stand in a cache with other answers.
#pragma once

#include "rt2/resources/HttpResponseHeader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace vorel {

struct CacheRecord {
    // What a lookup found.
    enum Code : int32_t {
        MustDownload = 0, // path: the cache file to write
        Fresh = 2, // path: the cache file
        Preloaded = 3, // path: the absolute file in the preload folder
        InPackage = 4, // path: the name relative to the game folder
        InBundleAssets = 5, // path: the assets root + the relative name
        SavedRedirect = 6, // path: the cache file of the redirecting URL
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
    // Wall-clock seconds since the epoch. Any thread.
    using EpochClock = std::function<int64_t()>;

    // Cache files live under `cacheDirectory` (with or without a trailing
    // '/'). `clock` tells freshness and stamps saved headers; empty: the
    // system clock. Reads the option "assetsRoot" (default "game/").
    ResourceCache(int32_t runtimeMode, std::string cacheDirectory, EpochClock clock = {});
    virtual ~ResourceCache() = default;
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Stores an absolute folder (a '/' appended); other paths are ignored.
    virtual void setPreloadPath(const std::string& path);
    // The game's URL: relative request URLs resolve against its folder, and
    // names below that folder are looked up in preload folders, packages and
    // bundle assets relative to it.
    virtual void setBaseUrl(const std::string& url);
    // Forgets the base URL and the preload path and unmounts the game
    // packages. The index stays.
    virtual void reset();

    // `url` made absolute against the base URL; "" when it cannot be parsed.
    virtual std::string resolveUrl(const std::string& url) const;
    // The record for an absolute URL; false for one that does not parse. The
    // first lookup of a URL decides its record, later ones return a copy. For
    // code SavedRedirect, `location` (may be null) receives the saved target.
    virtual bool find(const std::string& url, CacheRecord& record, std::string* location);
    // find() of resolveUrl(url): the entry point for other subsystems.
    bool lookup(const std::string& url, CacheRecord& record);
    // A download of `url` ended well: from now on its file is used without a
    // request, unless its response forbade that (no-store, no-cache).
    virtual void markCached(const std::string& url);
    // The validators saved for the cache file at `path` (empty when none).
    virtual CacheValidators readValidators(const std::string& path) const;
    // Keeps the headers of a response with `status` beside the file at
    // `path`: 200 and 301 to 303 replace the saved headers, 304 updates them
    // and renews the body file's time; other statuses leave them. Returns 0.
    virtual int32_t saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status);
    // The saved headers of `url` as a JSON object text, "{}" when none.
    virtual std::string getHeadersJson(const std::string& url) const;
    // The charset parameter of the saved Content-Type of `url`, "" when none.
    std::string getCharset(const std::string& url) const;

    // True when the cache file at `path` may be used without a request. A
    // saved permanent redirect is fresh and gives its target in `location`.
    bool isFresh(const std::string& path, std::string* location) const;
    // The part of a cache name below the game's folder (see setBaseUrl).
    std::string relativeName(const std::string& name) const;

    // {"url":...,"path":...,"code":...} with url and path as JSON strings.
    static std::string makeErrorJson(const std::string& url, const std::string& path, int64_t code);

    int32_t runtimeMode() const { return m_runtimeMode; }
    // The clock's time, seconds since the epoch. Any thread.
    int64_t now() const;

private:
    struct IndexEntry {
        CacheRecord record;
        std::string location; // the target of a saved permanent redirect
    };

    void resolve(CacheRecord& record, std::string& location) const;
    // The local file of `url`'s record, without adding it to the index.
    std::string recordPath(const std::string& url) const;

    std::string m_baseUrl;
    std::unordered_map<std::string, IndexEntry> m_index;
    std::string m_assetsRoot;
    std::string m_preloadPath;
    std::string m_baseDir;
    int32_t m_runtimeMode { 0 };
    std::string m_cacheDirectory;
    EpochClock m_clock;
};

} // namespace vorel
