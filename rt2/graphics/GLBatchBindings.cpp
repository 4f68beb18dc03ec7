/*
 * Connects scripts to the GL batch: it holds the functions that scripts call on a GLBatch object
 * and builds the JS classes they hang on. A call passes through the bindingFunction adapter named
 * in the function table, which hands the function a GLBatch and its Arguments; the function reads
 * operands by position, calls the batch and turns the answer into a JS value. Results that carry
 * objects go through makeJSObjectNumberArray, and attribute or uniform descriptions go through
 * makeActiveInfo. The two classes are built on first use, and registerGLBatchBindings installs
 * their constructors on a target object.
 */
#include "rt2/graphics/GLBatchBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/RenderingContextBase.h"

#include <cstdio>

namespace vorel {

// Runs a command stream taken straight from a typed array. The length handed to execute is in
// bytes, so a view of 12 32-bit words passes 48.
static JSValueRef nativeFlushCmd(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    const TypedArrayView words = args.view(0);
    batch.execute(words.data(), words.byteLength(), args.int32(1));
    return JSValueMakeUndefined(ctx);
}

// Makes the requested number of holders and returns them flattened with their ids. Two holders
// with ids 5 and 6 come back as [holder, 5, holder, 6], so a script steps through the array in
// twos.
static JSValueRef nativeCreateBatchObj(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    std::vector<ObjectRef<BatchObject>> made = batch.createBatchObjects(args.int32(0));
    std::vector<ObjectRef<CoreObject>> objects;
    std::vector<double> ids;
    objects.reserve(made.size());
    ids.reserve(made.size());
    // The loop variable is a non-const reference so that each holder can be moved out of `made` as
    // an ObjectRef<CoreObject>, the type the array builder takes.
    for (ObjectRef<BatchObject>& object : made) {
        // The id has to be read before the move on the next line, which gives the reference away.
        ids.push_back(object->id());
        objects.emplace_back(std::move(object));
    }
    return makeJSObjectNumberArray(ctx, std::move(objects), ids);
}

// Takes the rendering context object itself and answers with the number the batch knows it by.
static JSValueRef getContextBatchId(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSNumber(ctx, batch.getContextBatchId(args.native<RenderingContextBase>(0)));
}

// Binds at once, through the batch's own method. The stream has a bindBuffer command too, with id
// 3, which runs only when its words are executed.
static JSValueRef bindBuffer(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    batch.bindBuffer(args.int32(0), args.uint32(1), args.native<BatchObject>(2));
    return JSValueMakeUndefined(ctx);
}

// As in the other queries on programs and shaders, the object arrives as a BatchObject holder in
// argument 1, not as a WebGL object, and the leading integer goes to the batch unchanged.
static JSValueRef getActiveAttrib(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeActiveInfo(ctx, batch.getActiveAttrib(args.int32(0), args.native<BatchObject>(1), args.uint32(2)));
}

static JSValueRef getActiveUniform(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeActiveInfo(ctx, batch.getActiveUniform(args.int32(0), args.native<BatchObject>(1), args.uint32(2)));
}

static JSValueRef getAttachedShaders(JSContextRef ctx, GLBatch&, const Arguments&)
{
    return JSValueMakeUndefined(ctx);
}

static JSValueRef getAttribLocation(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSNumber(ctx, batch.getAttribLocation(args.int32(0), args.native<BatchObject>(1), args.string(2)));
}

static JSValueRef getProgramInfoLog(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx, batch.getProgramInfoLog(args.int32(0), args.native<BatchObject>(1)));
}

// The answer is a JS number for any parameter, including those for which WebGL itself returns a
// boolean, such as LINK_STATUS.
static JSValueRef getProgramParameter(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSNumber(ctx, batch.getProgramParameter(args.int32(0), args.native<BatchObject>(1), args.uint32(2)));
}

static JSValueRef getShaderInfoLog(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx, batch.getShaderInfoLog(args.int32(0), args.native<BatchObject>(1)));
}

// Numeric for any parameter, as in getProgramParameter; WebGL would give a boolean for
// COMPILE_STATUS.
static JSValueRef getShaderParameter(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSNumber(ctx, batch.getShaderParameter(args.int32(0), args.native<BatchObject>(1), args.uint32(2)));
}

static JSValueRef getShaderSource(JSContextRef ctx, GLBatch&, const Arguments&)
{
    return makeJSStringValue(ctx, "");
}

static JSValueRef getUniform(JSContextRef ctx, GLBatch&, const Arguments&)
{
    return JSValueMakeUndefined(ctx);
}

// The location is returned as a plain number rather than a WebGLUniformLocation object. That is
// the form the stream needs, since its uniform commands carry the location as a signed word.
static JSValueRef getUniformLocation(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return makeJSNumber(ctx, batch.getUniformLocation(args.int32(0), args.native<BatchObject>(1), args.string(2)));
}

// Like the other is... queries below, this asks about the holder in argument 1 and returns a real
// JS boolean, not 0 or 1.
static JSValueRef isBuffer(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isBuffer(args.int32(0), args.native<BatchObject>(1)));
}

static JSValueRef isFramebuffer(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isFramebuffer(args.int32(0), args.native<BatchObject>(1)));
}

static JSValueRef isProgram(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isProgram(args.int32(0), args.native<BatchObject>(1)));
}

static JSValueRef isRenderbuffer(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isRenderbuffer(args.int32(0), args.native<BatchObject>(1)));
}

static JSValueRef isShader(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isShader(args.int32(0), args.native<BatchObject>(1)));
}

static JSValueRef isTexture(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, batch.isTexture(args.int32(0), args.native<BatchObject>(1)));
}

// Source text reaches the batch through this direct call; the command table has no shaderSource
// row.
static JSValueRef shaderSource(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    batch.shaderSource(args.int32(0), args.native<BatchObject>(1), args.string(2));
    return JSValueMakeUndefined(ctx);
}

// Goes from a native object back to the holder that the batch has for it. The result is one
// [holder, id] pair in the layout of nativeCreateBatchObj, or null when there is no holder, so
// scripts must test for null before indexing.
static JSValueRef batchObjectOf(JSContextRef ctx, GLBatch& batch, const Arguments& args)
{
    ObjectRef<BatchObject> holder = batch.batchObjectFor(args.native<CoreObject>(0));
    if (!holder)
        return JSValueMakeNull(ctx);
    // Read now because `holder` is moved into the list below and can't be used after that.
    const double id = holder->id();
    std::vector<ObjectRef<CoreObject>> objects;
    objects.emplace_back(std::move(holder));
    return makeJSObjectNumberArray(ctx, std::move(objects), { id });
}

namespace {

// The names are what scripts call, so renaming one breaks its callers. JavaScriptCore finds the
// end of the list by the null name in the last row, which must stay last.
const JSStaticFunction batchFunctions[] = {
    { "nativeFlushCmd", bindingFunction<nativeFlushCmd>, kJSPropertyAttributeNone },
    { "nativeCreateBatchObj", bindingFunction<nativeCreateBatchObj>, kJSPropertyAttributeNone },
    { "getContextBatchId", bindingFunction<getContextBatchId>, kJSPropertyAttributeNone },
    { "bindBuffer", bindingFunction<bindBuffer>, kJSPropertyAttributeNone },
    { "batchObjectOf", bindingFunction<batchObjectOf>, kJSPropertyAttributeNone },
    { "getActiveAttrib", bindingFunction<getActiveAttrib>, kJSPropertyAttributeNone },
    { "getActiveUniform", bindingFunction<getActiveUniform>, kJSPropertyAttributeNone },
    { "getAttachedShaders", bindingFunction<getAttachedShaders>, kJSPropertyAttributeNone },
    { "getAttribLocation", bindingFunction<getAttribLocation>, kJSPropertyAttributeNone },
    { "getProgramInfoLog", bindingFunction<getProgramInfoLog>, kJSPropertyAttributeNone },
    { "getProgramParameter", bindingFunction<getProgramParameter>, kJSPropertyAttributeNone },
    { "getShaderInfoLog", bindingFunction<getShaderInfoLog>, kJSPropertyAttributeNone },
    { "getShaderParameter", bindingFunction<getShaderParameter>, kJSPropertyAttributeNone },
    { "getShaderSource", bindingFunction<getShaderSource>, kJSPropertyAttributeNone },
    { "getUniform", bindingFunction<getUniform>, kJSPropertyAttributeNone },
    { "getUniformLocation", bindingFunction<getUniformLocation>, kJSPropertyAttributeNone },
    { "isBuffer", bindingFunction<isBuffer>, kJSPropertyAttributeNone },
    { "isFramebuffer", bindingFunction<isFramebuffer>, kJSPropertyAttributeNone },
    { "isProgram", bindingFunction<isProgram>, kJSPropertyAttributeNone },
    { "isRenderbuffer", bindingFunction<isRenderbuffer>, kJSPropertyAttributeNone },
    { "isShader", bindingFunction<isShader>, kJSPropertyAttributeNone },
    { "isTexture", bindingFunction<isTexture>, kJSPropertyAttributeNone },
    { "shaderSource", bindingFunction<shaderSource>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// Starts from the empty definition so that callbacks not set here stay null. `functions` may be
// null for a class without functions of its own. The caller owns the class that JSClassCreate
// returns.
JSClassRef makeClass(const char* name, const JSStaticFunction* functions)
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.staticFunctions = functions;
    definition.finalize = finalizeScriptObject;
    return JSClassCreate(&definition);
}

// Ignores the arguments of `new`. The batch has to be bound to its script object before
// scriptObject() is read for the return value.
JSObjectRef constructGLBatch(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the batch; ours goes here.
    ObjectRef<GLBatch> batch = GLBatch::create();
    bindNewScriptObject(ctx, glBatchScriptClass(), batch.get());
    return batch->scriptObject();
}

} // namespace

// The local static runs makeClass on the first call and then returns the same class. It is never
// released, so it stays valid for later bindings.
JSClassRef glBatchScriptClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    static JSClassRef jsClass = makeClass("GLBatch", batchFunctions);
    return jsClass;
}

// BatchObject has no static functions; scripts use it as a handle to pass back to GLBatch.
JSClassRef batchObjectScriptClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    static JSClassRef jsClass = makeClass("BatchObject", nullptr);
    return jsClass;
}

// GLBatch gets a working constructor, while BatchObject gets throwNotConstructor, because its
// instances come from the batch and not from `new`.
void registerGLBatchBindings(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, batchObjectScriptClass(), "BatchObject", throwNotConstructor);
    installJSConstructor(ctx, target, glBatchScriptClass(), "GLBatch", constructGLBatch);
}

// Builds a new plain object on each call, so a script may change the result without affecting
// later queries.
JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef object = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, object, "name", makeJSStringValueFromStdString(ctx, info.name));
    setJSPropertyByName(ctx, object, "size", makeJSNumber(ctx, info.size));
    setJSPropertyByName(ctx, object, "type", makeJSNumber(ctx, info.type));
    return object;
}

// Objects lead and numbers follow: objects {a, b} with numbers {7, 9} give [a, 7, b, 9]. The list
// is taken by value, so its references last until this function returns, after the array has been
// made.
JSValueRef makeJSObjectNumberArray(
    JSContextRef ctx, std::vector<ObjectRef<CoreObject>> objects, const std::vector<double>& numbers)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<JSValueRef> values;
    values.reserve(objects.size() * 2);
    for (size_t i = 0; i < objects.size(); ++i) {
        JSValueRef object = coreObjectToJSValue(ctx, objects[i].get());
        // An object without a JS value becomes null instead of being skipped, which keeps the
        // pairs aligned.
        values.push_back(object ? object : JSValueMakeNull(ctx));
        // A short number list is padded with 0: {a, b} with {7} gives [a, 7, b, 0]. Surplus
        // numbers are ignored.
        values.push_back(JSValueMakeNumber(ctx, i < numbers.size() ? numbers[i] : 0));
    }
    // Must start as null, because the engine writes to it only when it throws and the test below
    // relies on that.
    JSValueRef thrown = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, values.size(), values.data(), &thrown);
    if (thrown) {
        std::printf("Failed to make array.\n");
        reportJSException(ctx, thrown);
    }
    return array;
}

} // namespace vorel
