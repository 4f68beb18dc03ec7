// Each function converts its arguments, makes one task or transfer and returns.
// A callback argument that is not an object makes the call do nothing: no
// file is touched and nothing answers.
#include "rt2/iOS/FsBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/NativeContext.h"
#include "rt2/iOS/FsTransfers.h"
#include "rt2/resources/FsTasks.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResolvedFile.h"

namespace vorel {

namespace {

// The callback object at `index`; null when the argument is not an object.
ObjectRef<CoreObject> callbackAt(const Arguments& args, size_t index)
{
    // Tested before the conversion, so `coreObject` is asked only for real objects; the empty
    // reference is what callers check before they start any work.
    if (!jsValueIsObject(args.context(), args.value(index)))
        return {};
    return args.coreObject(index);
}

// The length comes from the string, not from a terminator: "abc" gives 3 bytes with no NUL after
// them, and a NUL inside the text does not cut it short.
DataBuffer textBytes(const std::string& text)
{
    DataBuffer bytes;
    bytes.copy(text.data(), text.size());
    return bytes;
}

// Counts bytes, not elements: a view of four 16-bit elements hands over 8 bytes.
DataBuffer viewBytes(const TypedArrayView& view)
{
    DataBuffer bytes;
    bytes.copy(view.data(), view.byteLength());
    return bytes;
}

// Null both before a context exists and when the context has no network, so callers need one test
// for the two cases.
Network* currentNetwork()
{
    return currentNativeContext ? currentNativeContext->network.get() : nullptr;
}

// Makes the task of type T from the callback at `callbackIndex` and the other
// constructor arguments, and submits it.
template <typename T, typename... Rest>
JSValueRef submitTask(const Arguments& args, size_t callbackIndex, bool async, Rest&&... rest)
{
    // The caller has already converted the arguments in `rest` by the time the callback is tested;
    // only making and submitting the task is skipped. `callback` lives to the end of the `if`, so
    // the reference given to the constructor is valid throughout `submit`.
    if (ObjectRef<CoreObject> callback = callbackAt(args, callbackIndex))
        FsTask::submit(std::make_unique<T>(*callback, std::forward<Rest>(rest)...), async);
    // Undefined in the synchronous form too: the return value never carries a result or an error.
    return JSValueMakeUndefined(args.context());
}

// The signature JavaScriptCore requires of a native function. The function object, `this` and the
// exception slot stay unnamed, so no body here can use them or throw through the slot.
#define FS_FUNCTION(name)                                                                                              \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)

FS_FUNCTION(fsAccess)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsAccessTask>(args, 1, args.boolean(2), args.string(0));
}

FS_FUNCTION(fsAppendFileString)
{
    Arguments args(ctx, argc, argv);
    // After `args` come the callback's index, the async flag and then the task's own constructor
    // arguments, which is not the order in which the script passes them.
    return submitTask<FsAppendTask>(args, 2, args.boolean(3), args.string(0), textBytes(args.string(1)));
}

FS_FUNCTION(fsAppendFileBin)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsAppendTask>(args, 2, args.boolean(3), args.string(0), viewBytes(args.view(1)));
}

FS_FUNCTION(fsWriteFileString)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsWriteTask>(args, 2, args.boolean(3), args.string(0), textBytes(args.string(1)));
}

FS_FUNCTION(fsWriteFileBin)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsWriteTask>(args, 2, args.boolean(3), args.string(0), viewBytes(args.view(1)));
}

FS_FUNCTION(fsReadFile)
{
    Arguments args(ctx, argc, argv);
    // Here the callback precedes an option: script argument 2 is the integer that becomes the
    // task's last constructor argument, and the async flag still comes from 3.
    return submitTask<FsReadTask>(args, 1, args.boolean(3), args.string(0), args.int32(2));
}

FS_FUNCTION(fsRenameFile)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsRenameTask>(args, 2, args.boolean(3), args.string(0), args.string(1));
}

FS_FUNCTION(fsSaveFile)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsSaveTask>(args, 2, args.boolean(3), args.string(0), args.string(1));
}

FS_FUNCTION(fsStatFile)
{
    Arguments args(ctx, argc, argv);
    // Two booleans with different roles: argument 1 goes to the task, argument 3 chooses the
    // asynchronous form.
    return submitTask<FsStatTask>(args, 2, args.boolean(3), args.string(0), args.boolean(1));
}

FS_FUNCTION(fsUnlink)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsUnlinkTask>(args, 1, args.boolean(2), args.string(0));
}

FS_FUNCTION(fsMkdir)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsMkdirTask>(args, 2, args.boolean(3), args.string(0), args.boolean(1));
}

FS_FUNCTION(fsRmdir)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsRmdirTask>(args, 2, args.boolean(3), args.string(0), args.boolean(1));
}

FS_FUNCTION(fsReadDir)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsReadDirTask>(args, 1, args.boolean(2), args.string(0));
}

FS_FUNCTION(fsGetSavedFileList)
{
    Arguments args(ctx, argc, argv);
    // The callback is the script's first argument, and no flag is read: this operation is always
    // submitted as asynchronous.
    return submitTask<FsSavedFileListTask>(args, 0, true);
}

FS_FUNCTION(fsRemoveSavedFile)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsRemoveSavedFileTask>(args, 1, true, args.string(0));
}

FS_FUNCTION(fsUnzipFile)
{
    Arguments args(ctx, argc, argv);
    // Always asynchronous; a fourth script argument would be ignored.
    return submitTask<FsUnzipTask>(args, 2, true, args.string(0), args.string(1));
}

FS_FUNCTION(fsCopyFile)
{
    Arguments args(ctx, argc, argv);
    return submitTask<FsCopyTask>(args, 2, args.boolean(3), args.string(0), args.string(1));
}

// Takes no callback and returns its answer directly, an empty string when the path leads to no
// file. A packaged file is first unzipped to get a path on disk; other files already have one.
FS_FUNCTION(fsToDiskPath)
{
    Arguments args(ctx, argc, argv);
    const ResolvedPath resolved = resolveVirtualPath(args.string(0));
    std::string diskPath;
    if (resolved.kind == PathKind::Package) {
        // Existence is tested first, so nothing is unzipped for a missing file. Clearing keeps
        // anything a failed unzip left in `diskPath` from reaching the script.
        if (!isResolvedFile(resolved) || !staticUnzipFile(resolved.path, diskPath))
            diskPath.clear();
    } else if (isResolvedFile(resolved)) {
        diskPath = resolved.diskPath;
    }
    return makeJSStringValueFromStdString(ctx, diskPath);
}

FS_FUNCTION(fsDownloadFile)
{
    Arguments args(ctx, argc, argv);
    ObjectRef<CoreObject> callback = callbackAt(args, 3);
    Network* network = currentNetwork();
    // This -1 comes without any answer, whereas the -1 that the transfer itself returns for a bad
    // URL path or save path follows an error sent to the callback.
    if (!callback || !network)
        return makeJSNumber(ctx, -1);
    // Calls the transfer, not this function: the name in the unnamed namespace hides the outer one
    // from ordinary lookup, but the `Network` argument brings in namespace `vorel`, and the
    // parameter list then decides.
    return makeJSNumber(ctx, fsDownloadFile(*network, args.string(0), args.string(1), args.string(2), *callback));
}

FS_FUNCTION(fsDownloadSubpack)
{
    Arguments args(ctx, argc, argv);
    ObjectRef<CoreObject> callback = callbackAt(args, 1);
    // Without a network the callback hears nothing, and since the result is undefined either way,
    // the script cannot tell from it whether a transfer began.
    if (Network* network = currentNetwork(); callback && network)
        fsDownloadSubpack(*network, args.string(0), *callback);
    return JSValueMakeUndefined(ctx);
}

FS_FUNCTION(fsUploadFile)
{
    Arguments args(ctx, argc, argv);
    ObjectRef<CoreObject> callback = callbackAt(args, 5);
    Network* network = currentNetwork();
    if (!callback || !network)
        return makeJSNumber(ctx, -1);
    // The five strings are, in order, URL, file path, name, header and form data. All are strings,
    // so swapping two would still compile.
    return makeJSNumber(ctx,
        fsUploadFile(
            *network, args.string(0), args.string(1), args.string(2), args.string(3), args.string(4), *callback));
}

FS_FUNCTION(fsLoadFileWithSrc)
{
    Arguments args(ctx, argc, argv);
    ObjectRef<CoreObject> callback = callbackAt(args, 1);
    // Argument 2 matters for packaged files: false answers with the path as given, true unzips the
    // file and answers with its disk path. A path that resolves to no file is downloaded as a URL.
    if (Network* network = currentNetwork(); callback && network)
        fsLoadFileWithSrc(*network, args.string(0), *callback, args.boolean(2));
    return JSValueMakeUndefined(ctx);
}

#undef FS_FUNCTION

// The left column holds the names scripts call, so changing one breaks them. A function defined
// above stays unreachable from script until it has an entry here.
const JSFunctionEntry fsFunctions[] = {
    { "access", fsAccess },
    { "appendFileString", fsAppendFileString },
    { "appendFileBin", fsAppendFileBin },
    { "writeFileString", fsWriteFileString },
    { "writeFileBin", fsWriteFileBin },
    { "readFile", fsReadFile },
    { "renameFile", fsRenameFile },
    { "saveFile", fsSaveFile },
    { "statFile", fsStatFile },
    { "unlink", fsUnlink },
    { "mkdir", fsMkdir },
    { "rmdir", fsRmdir },
    { "readDir", fsReadDir },
    { "getSavedFileList", fsGetSavedFileList },
    { "removeSavedFile", fsRemoveSavedFile },
    { "unzipFile", fsUnzipFile },
    { "copyFile", fsCopyFile },
    { "toDiskPath", fsToDiskPath },
    { "downloadFile", fsDownloadFile },
    { "downloadSubpack", fsDownloadSubpack },
    { "uploadFile", fsUploadFile },
    { "loadFileWithSrc", fsLoadFileWithSrc },
};

} // namespace

void registerFsBinding(JSContextRef ctx, JSObjectRef vorelNative)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef fs = makePlainJSObject(ctx);
    // The count is taken from the table itself, so a new entry needs no change here.
    installJSFunctions(ctx, fs, fsFunctions, std::size(fsFunctions));
    // Attached last, so `fs` already has all its functions when it becomes reachable through
    // `vorelNative`.
    setJSPropertyByName(ctx, vorelNative, "fs", fs);
}

} // namespace vorel
