// vorel_native.readResource: reads the local file that the resource cache has
// for a resource URL (a preload file, a package entry, a bundle asset or a
// downloaded cache file), as bytes or as UTF-8 text in the resource's character
// set, and answers the script's request object with "onSuccess" or "onError".
//
// Threads: readResource and finishReadResource on the main thread;
// readResourceFile on whichever thread reads (a worker for asynchronous reads).
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"

#include <cstdint>
#include <string>

namespace vorel {

class ResourceCache;

struct ReadResourceRequest {
    bool found { false }; // the local file exists
    bool failed { false }; // it exists but its bytes could not be read (a corrupt package entry)
    DataBuffer data; // what was read
    // The script's request object, pinned until finishReadResource (or until
    // the pool drops the answer unrun, which it does on the main thread).
    ScriptRef<CoreObject> callback;
    std::string path; // the local file; empty when the URL does not resolve
    int32_t binary { 0 }; // 1: bytes; anything else: text
    std::string charset; // of the saved Content-Type; empty: none
};

// Resolves `url` through `cache` (null: no cache, so nothing is found) and
// reads its file: with `async` on the worker pool, answering on a later drain
// of the main-thread task list; without it at once, so that `callback` has
// been answered when this returns. Nothing happens without a callback.
void readResource(
    ResourceCache* cache, const std::string& url, const ObjectRef<CoreObject>& callback, int32_t binary, bool async);
// The read step: found, then data (package entries unconverted).
void readResourceFile(ReadResourceRequest& request);
// The answer step: "onSuccess" with an ArrayBuffer (binary 1) or the whole
// text (null when it is empty), or "onError" with "" when the file was not
// found or could not be read; then the callback is released.
void finishReadResource(ReadResourceRequest& request);

} // namespace vorel
