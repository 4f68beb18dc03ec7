// A download with a savePath bypasses the HTTP cache; the network manager
// writes it to "#temp" beside the save path and moves it there only when it
// ended well, so a failed, stalled or aborted transfer leaves what was there.
#include "rt2/iOS/FsTransfers.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/Url.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/graphics/TempFilePath.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/FsDownloadListener.h"
#include "rt2/resources/FsUploadListener.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResolvedDisk.h"
#include "rt2/resources/ResolvedFile.h"
#include "rt2/resources/SubpackDownloadListener.h"
#include "rt2/resources/VirtualPath.h"

namespace vorel {

namespace {

void answerError(CoreObject& callback, const std::string& text)
{
    callJSWithCString(&callback, ScriptPropertyNameId::OnError, text.c_str());
}

void answerSuccess(CoreObject& callback, const std::string& text)
{
    callJSWithCString(&callback, ScriptPropertyNameId::OnSuccess, text.c_str());
}

// The extension of a URL path, dot included: from its last '.' after its last '/'.
std::string_view pathExtension(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

} // namespace

int32_t fsDownloadFile(Network& network, const std::string& url, const std::string& filePath, const std::string& header,
    CoreObject& callback, bool quiet)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto request = std::make_unique<RequestInfo>();
    request->url = url;
    request->method = HttpMethodCode::FileGet;
    RequestInfo::setHeadersFromJson(*request, header);

    const Url parsed(url);
    const char* urlPath = parsed.path();
    if (!urlPath || !*urlPath) {
        answerError(callback, "no such file or directory");
        return -1;
    }
    std::string virtualPath;
    if (!filePath.empty()) {
        // Links in the data folder are not followed: the transfer writes by
        // path, so a path through one is refused here.
        const ResolvedPath resolved = resolveVirtualPath(filePath);
        if (resolved.kind != PathKind::User || crossesLink(resolved)) {
            answerError(callback, "downloadFile:fail permission denied, open \"" + filePath + "\"");
            return -1;
        }
        request->savePath = resolved.diskPath;
        virtualPath = filePath;
    } else {
        TempFilePath temp = makeTempFilePath(pathExtension(urlPath));
        request->savePath = std::move(temp.diskPath);
        virtualPath = std::move(temp.virtualPath);
    }
    return network.request(std::move(request), std::make_unique<FsDownloadListener>(callback, virtualPath, quiet));
}

void fsDownloadSubpack(Network& network, const std::string& url, CoreObject& callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    const size_t slash = url.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    // The name becomes a file of the subpackage root: names that are no file
    // name there are refused.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos
        || fileSystemRoots().subpackage.empty()) {
        answerError(callback, "downloadSubpack:fail invalid name \"" + name + "\"");
        return;
    }
    if (FileUtils::getInstance().isFileExist(name)) {
        answerSuccess(callback, name);
        return;
    }
    const std::string diskPath = fileSystemRoots().subpackage + name;
    if (isRegularFile(diskPath)) {
        answerSuccess(callback, diskPath);
        return;
    }
    auto request = std::make_unique<RequestInfo>();
    request->url = url;
    request->method = HttpMethodCode::FileGet;
    request->savePath = diskPath;
    network.request(std::move(request), std::make_unique<SubpackDownloadListener>(callback));
}

std::unique_ptr<RequestInfo> makeFsUploadRequest(const std::string& url, const std::string& filePath,
    const std::string& name, const std::string& header, const std::string& formData)
{
    VOREL_ASSERT_MAIN_THREAD();
    const ResolvedPath resolved = resolveVirtualPath(filePath);
    if (resolved.kind == PathKind::Invalid || crossesLink(resolved))
        return nullptr;
    auto request = std::make_unique<RequestInfo>();
    request->url = url;
    request->method = HttpMethodCode::Upload;
    request->savePath = resolved.diskPath;
    request->name = name;
    RequestInfo::setHeadersFromJson(*request, header);
    // The form data goes with its terminating NUL, as the transport expects.
    request->body.copy(formData.c_str(), uint64_t(formData.size()) + 1);
    if (resolved.kind == PathKind::Package) {
        std::string extracted;
        if (staticUnzipFile(resolved.path, extracted))
            request->savePath = extracted;
    }
    return request;
}

int32_t fsUploadFile(Network& network, const std::string& url, const std::string& filePath, const std::string& name,
    const std::string& header, const std::string& formData, CoreObject& callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto request = makeFsUploadRequest(url, filePath, name, header, formData);
    // An Invalid path's disk path is the script's text itself; it is never sent.
    if (!request) {
        answerError(callback, "uploadFile:fail no such file or directory, open \"" + filePath + "\"");
        return -1;
    }
    return network.request(std::move(request), std::make_unique<FsUploadListener>(callback));
}

void fsLoadFileWithSrc(Network& network, const std::string& path, CoreObject& callback, bool extract)
{
    VOREL_ASSERT_MAIN_THREAD();
    const ResolvedPath resolved = resolveVirtualPath(path);
    if (resolved.kind == PathKind::Package && FileUtils::getInstance().isFileInPackages(resolved.path)) {
        if (!extract) {
            answerSuccess(callback, path);
            return;
        }
        std::string diskPath;
        if (staticUnzipFile(resolved.path, diskPath)) {
            answerSuccess(callback, diskPath);
            return;
        }
    } else if (!isResolvedFile(resolved)) {
        fsDownloadFile(network, path, {}, {}, callback, true);
        return;
    }
    answerSuccess(callback, resolved.diskPath);
}

} // namespace vorel
