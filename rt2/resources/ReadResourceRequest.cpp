#include "rt2/resources/ReadResourceRequest.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/ResourceCache.h"

#include <cstring>
#include <memory>

namespace vorel {

namespace {

// The answer on the main thread, then the request goes.
void readResourceTask(const std::shared_ptr<ReadResourceRequest>& request)
{
    finishReadResource(*request);
}

} // namespace

void readResource(
    ResourceCache* cache, const std::string& url, const ObjectRef<CoreObject>& callback, int32_t binary, bool async)
{
    if (!callback)
        return;
    auto request = std::make_shared<ReadResourceRequest>();
    callback->retain();
    request->callback = callback.get();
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
}

void finishReadResource(ReadResourceRequest& request)
{
    CoreObject* callback = std::exchange(request.callback, nullptr);
    if (!callback)
        return;
    if (!request.found) {
        callJSWithCString(callback, ScriptPropertyNameId::OnError, "");
    } else if (request.binary == 1) {
        ScriptValue bytes;
        bytes.setTypedArray(ScriptValueType::ArrayBuffer, request.data.getBytes(), request.data.getSize(), false);
        callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnSuccess, 1, &bytes);
    } else if (request.data.isNull()) {
        callJSWithCString(callback, ScriptPropertyNameId::OnSuccess, nullptr);
    } else {
        const char* text = reinterpret_cast<const char*>(request.data.getBytes());
        ScriptValue value;
        value.setString(text, strnlen(text, request.data.getSize()), false);
        callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnSuccess, 1, &value);
    }
    callback->release();
}

} // namespace vorel
