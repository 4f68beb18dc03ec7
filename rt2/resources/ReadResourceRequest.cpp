#include "rt2/resources/ReadResourceRequest.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/ResourceCache.h"

#include <filesystem>
#include <memory>

namespace vorel {

namespace {

// The answer on the main thread, then the request goes.
void readResourceTask(const std::shared_ptr<ReadResourceRequest>& request)
{
    finishReadResource(*request);
}

// Whether the file at `path` (a disk path, a package entry or a bundle asset)
// holds any bytes.
bool hasBytes(FileUtils& files, const std::string& path)
{
    std::error_code error;
    if (isAbsolutePath(path))
        return std::filesystem::file_size(path, error) > 0 && !error;
    if (files.getPackageEntryInfo(path).uncompressedSize > 0)
        return true;
    const std::string bundled = getResourcePath() + "/" + path;
    return std::filesystem::file_size(bundled, error) > 0 && !error;
}

} // namespace

void readResource(
    ResourceCache* cache, const std::string& url, const ObjectRef<CoreObject>& callback, int32_t binary, bool async)
{
    if (!callback)
        return;
    auto request = std::make_shared<ReadResourceRequest>();
    request->callback.assign(callback.get());
    request->binary = binary;
    if (cache) {
        // The lookup's own result is not needed: an unresolvable URL leaves the path empty.
        CacheRecord record;
        cache->lookup(url, record);
        request->path = record.path;
        request->charset = cache->getCharset(cache->resolveUrl(url));
    }
    if (!async) {
        readResourceFile(*request);
        finishReadResource(*request);
        return;
    }
    AsyncTaskPool::submit([request] { readResourceFile(*request); }, [request] { readResourceTask(request); });
}

void readResourceFile(ReadResourceRequest& request)
{
    FileUtils& files = FileUtils::getInstance();
    request.found = files.isFileExist(request.path);
    if (!request.found)
        return;
    if (request.binary == 1)
        request.data = files.getFileData(request.path, true);
    else
        request.data = files.getFileData(request.path, false, request.charset.c_str());
    // Empty files read as null too; only a file that has bytes but gave
    // none failed (a package entry that fails its CRC or size check).
    if (request.data.isNull())
        request.failed = hasBytes(files, request.path);
}

void finishReadResource(ReadResourceRequest& request)
{
    const ScriptRef<CoreObject> pinned = std::move(request.callback);
    CoreObject* callback = pinned.get();
    if (!callback)
        return;
    // Before: a package entry that failed its CRC or size check (or a file
    // that could not be read) answered "onSuccess" with no bytes or null text.
    // Now a failed read is an error, and text keeps every byte of its length,
    // NULs included. Empty text stays null, as before. Pinned by
    // ReadResourceTest.CorruptPackageEntryIsAnError and
    // ReadResourceTest.TextKeepsItsNulCharacters.
    if (!request.found || request.failed) {
        callJSWithCString(callback, ScriptPropertyNameId::OnError, "");
    } else if (request.binary == 1) {
        ScriptValue bytes;
        bytes.setTypedArray(ScriptValueType::ArrayBuffer, request.data.getBytes(), request.data.getSize(), false);
        callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnSuccess, 1, &bytes);
    } else if (request.data.isNull()) {
        callJSWithCString(callback, ScriptPropertyNameId::OnSuccess, nullptr);
    } else {
        ScriptValue value;
        value.setString(reinterpret_cast<const char*>(request.data.getBytes()), request.data.getSize(), false);
        callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnSuccess, 1, &value);
    }
}

} // namespace vorel
