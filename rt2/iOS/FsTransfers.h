// The transfers of the fs object: fs.downloadFile (a URL into a user file or a
// new temporary file), fs.downloadSubpack (a sub-package into the subpackage
// root unless it is already at hand), fs.uploadFile (a game file as a form
// upload) and fs.loadFileWithSrc (a package path, game path or URL made into a
// local file path). Each builds a RequestInfo and submits it to the network
// manager with a listener that answers the script's callback object.
//
// These live with the platform's services because they meet the network
// manager and the temporary names of the graphics area.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/resources/RequestInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class Network;

// The task id, or -1: without a path part in `url` ("onError"("no such file
// or directory")), for a `filePath` that is not a user path or crosses a link
// ("onError" with the permission text), or when the network manager serves
// nothing.
int32_t fsDownloadFile(Network& network, const std::string& url, const std::string& filePath, const std::string& header,
    CoreObject& callback, bool quiet = false);
// Answers at once with the name when a package or the bundle holds it, or
// with the disk path when an earlier download left it; else downloads it.
void fsDownloadSubpack(Network& network, const std::string& url, CoreObject& callback);
// The request an upload sends: method 5, the resolved file at savePath, the
// form data followed by one NUL in the body. Null for an Invalid path and for
// a path through a link.
std::unique_ptr<RequestInfo> makeFsUploadRequest(const std::string& url, const std::string& filePath,
    const std::string& name, const std::string& header, const std::string& formData);
// The task id, or -1 (an Invalid path answers "onError" at once).
int32_t fsUploadFile(Network& network, const std::string& url, const std::string& filePath, const std::string& name,
    const std::string& header, const std::string& formData, CoreObject& callback);
void fsLoadFileWithSrc(Network& network, const std::string& path, CoreObject& callback, bool extract);

} // namespace vorel
