#include "rt2/graphics/GLBatchBindings.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/RenderingContextBase.h"

#include <cstdio>

namespace vorel {

namespace {

JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info)
{
    JSObjectRef object = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, object, "name", makeJSStringValueFromStdString(ctx, info.name));
    setJSPropertyByName(ctx, object, "size", makeJSNumber(ctx, info.size));
    setJSPropertyByName(ctx, object, "type", makeJSNumber(ctx, info.type));
    return object;
}

} // namespace

// The first two steps of every function; the body gets the batch and the arguments.
#define GLBATCH_FUNCTION(name)                                                                                         \
    static JSValueRef name##Call(JSContextRef ctx, GLBatch& batch, const Arguments& args);                             \
    static JSValueRef name(                                                                                            \
        JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)            \
    {                                                                                                                  \
        auto* batch = nativeOf<GLBatch>(self);                                                                         \
        if (!batch)                                                                                                    \
            return JSValueMakeUndefined(ctx);                                                                          \
        return name##Call(ctx, *batch, Arguments(ctx, argc, argv));                                                    \
    }                                                                                                                  \
    static JSValueRef name##Call(                                                                                      \
        [[maybe_unused]] JSContextRef ctx, [[maybe_unused]] GLBatch& batch, [[maybe_unused]] const Arguments& args)

GLBATCH_FUNCTION(nativeFlushCmd)
{
    const TypedArrayView words = args.view(0);
    batch.execute(words.data(), words.byteLength(), args.int32(1));
    return JSValueMakeUndefined(ctx);
}

GLBATCH_FUNCTION(nativeCreateBatchObj)
{
    std::vector<ObjectRef<BatchObject>> made = batch.createBatchObjects(args.int32(0));
    std::vector<ObjectRef<CoreObject>> objects;
    std::vector<double> ids;
    objects.reserve(made.size());
    ids.reserve(made.size());
    for (ObjectRef<BatchObject>& object : made) {
        ids.push_back(object->id());
        objects.emplace_back(std::move(object));
    }
    return makeJSObjectNumberArray(ctx, std::move(objects), ids);
}

GLBATCH_FUNCTION(getContextBatchId)
{
    return makeJSNumber(ctx, batch.getContextBatchId(args.native<RenderingContextBase>(0)));
}

GLBATCH_FUNCTION(bindBuffer)
{
    batch.bindBuffer(args.int32(0), args.uint32(1), args.native<BatchObject>(2));
    return JSValueMakeUndefined(ctx);
}

GLBATCH_FUNCTION(getActiveAttrib)
{
    return makeActiveInfo(ctx, batch.getActiveAttrib(args.native<BatchObject>(0), args.uint32(1)));
}

GLBATCH_FUNCTION(getActiveUniform)
{
    return makeActiveInfo(ctx, batch.getActiveUniform(args.native<BatchObject>(0), args.uint32(1)));
}

GLBATCH_FUNCTION(getAttachedShaders)
{
    return JSValueMakeUndefined(ctx);
}

GLBATCH_FUNCTION(getAttribLocation)
{
    return makeJSNumber(ctx, batch.getAttribLocation(args.native<BatchObject>(0), args.string(1)));
}

GLBATCH_FUNCTION(getProgramInfoLog)
{
    return makeJSStringValueFromStdString(ctx, batch.getProgramInfoLog(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(getProgramParameter)
{
    return makeJSNumber(ctx, batch.getProgramParameter(args.native<BatchObject>(0), args.uint32(1)));
}

GLBATCH_FUNCTION(getShaderInfoLog)
{
    return makeJSStringValueFromStdString(ctx, batch.getShaderInfoLog(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(getShaderParameter)
{
    return makeJSNumber(ctx, batch.getShaderParameter(args.native<BatchObject>(0), args.uint32(1)));
}

GLBATCH_FUNCTION(getShaderSource)
{
    return makeJSStringValue(ctx, "");
}

GLBATCH_FUNCTION(getUniform)
{
    return JSValueMakeUndefined(ctx);
}

GLBATCH_FUNCTION(getUniformLocation)
{
    return makeJSNumber(ctx, batch.getUniformLocation(args.native<BatchObject>(0), args.string(1)));
}

GLBATCH_FUNCTION(isBuffer)
{
    return JSValueMakeBoolean(ctx, batch.isBuffer(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(isFramebuffer)
{
    return JSValueMakeBoolean(ctx, batch.isFramebuffer(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(isProgram)
{
    return JSValueMakeBoolean(ctx, batch.isProgram(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(isRenderbuffer)
{
    return JSValueMakeBoolean(ctx, batch.isRenderbuffer(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(isShader)
{
    return JSValueMakeBoolean(ctx, batch.isShader(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(isTexture)
{
    return JSValueMakeBoolean(ctx, batch.isTexture(args.native<BatchObject>(0)));
}

GLBATCH_FUNCTION(shaderSource)
{
    batch.shaderSource(args.native<BatchObject>(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

#undef GLBATCH_FUNCTION

namespace {

const JSStaticFunction batchFunctions[] = {
    { "nativeFlushCmd", nativeFlushCmd, kJSPropertyAttributeNone },
    { "nativeCreateBatchObj", nativeCreateBatchObj, kJSPropertyAttributeNone },
    { "getContextBatchId", getContextBatchId, kJSPropertyAttributeNone },
    { "bindBuffer", bindBuffer, kJSPropertyAttributeNone },
    { "getActiveAttrib", getActiveAttrib, kJSPropertyAttributeNone },
    { "getActiveUniform", getActiveUniform, kJSPropertyAttributeNone },
    { "getAttachedShaders", getAttachedShaders, kJSPropertyAttributeNone },
    { "getAttribLocation", getAttribLocation, kJSPropertyAttributeNone },
    { "getProgramInfoLog", getProgramInfoLog, kJSPropertyAttributeNone },
    { "getProgramParameter", getProgramParameter, kJSPropertyAttributeNone },
    { "getShaderInfoLog", getShaderInfoLog, kJSPropertyAttributeNone },
    { "getShaderParameter", getShaderParameter, kJSPropertyAttributeNone },
    { "getShaderSource", getShaderSource, kJSPropertyAttributeNone },
    { "getUniform", getUniform, kJSPropertyAttributeNone },
    { "getUniformLocation", getUniformLocation, kJSPropertyAttributeNone },
    { "isBuffer", isBuffer, kJSPropertyAttributeNone },
    { "isFramebuffer", isFramebuffer, kJSPropertyAttributeNone },
    { "isProgram", isProgram, kJSPropertyAttributeNone },
    { "isRenderbuffer", isRenderbuffer, kJSPropertyAttributeNone },
    { "isShader", isShader, kJSPropertyAttributeNone },
    { "isTexture", isTexture, kJSPropertyAttributeNone },
    { "shaderSource", shaderSource, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

JSClassRef makeClass(const char* name, const JSStaticFunction* functions)
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.staticFunctions = functions;
    definition.finalize = finalizeScriptObject;
    return JSClassCreate(&definition);
}

JSObjectRef constructGLBatch(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the batch; ours goes here.
    ObjectRef<GLBatch> batch = GLBatch::create();
    bindNewScriptObject(ctx, glBatchScriptClass(), batch.get());
    return batch->scriptObject();
}

} // namespace

JSClassRef glBatchScriptClass()
{
    static JSClassRef jsClass = makeClass("GLBatch", batchFunctions);
    return jsClass;
}

JSClassRef batchObjectScriptClass()
{
    static JSClassRef jsClass = makeClass("BatchObject", nullptr);
    return jsClass;
}

void registerGLBatchBindings(JSContextRef ctx, JSObjectRef target)
{
    installJSConstructor(ctx, target, batchObjectScriptClass(), "BatchObject", throwNotConstructor);
    installJSConstructor(ctx, target, glBatchScriptClass(), "GLBatch", constructGLBatch);
}

JSValueRef makeJSObjectNumberArray(
    JSContextRef ctx, std::vector<ObjectRef<CoreObject>> objects, const std::vector<double>& numbers)
{
    std::vector<JSValueRef> values;
    values.reserve(objects.size() * 2);
    for (size_t i = 0; i < objects.size(); ++i) {
        JSValueRef object = coreObjectToJSValue(ctx, objects[i].get());
        values.push_back(object ? object : JSValueMakeNull(ctx));
        values.push_back(JSValueMakeNumber(ctx, i < numbers.size() ? numbers[i] : 0));
    }
    JSValueRef thrown = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, values.size(), values.data(), &thrown);
    if (thrown) {
        std::printf("Failed to make array.\n");
        reportJSException(ctx, thrown);
    }
    return array;
}

} // namespace vorel
