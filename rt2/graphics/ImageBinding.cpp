/*
 * Exposes native images to JavaScript through JavaScriptCore: tables of functions and getters are
 * gathered into one class, whose constructor makes an Image and ties it to a new script object.
 * The handlers work on an Image& directly, since bindingFunction and bindingGetter adapt them to
 * the engine's callback signatures. Registration asks imageClass for the class, which is built on
 * first use, and both must run on the main thread.
 */
#include "rt2/graphics/ImageBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/graphics/Image.h"

namespace vorel {

namespace {

// The loaders and dispose return undefined, so a script learns nothing of the outcome from the
// call's result.
static JSValueRef loadByPath(JSContextRef ctx, Image& image, const Arguments& args)
{
    image.loadByPath(args.string(0));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef loadByBase64(JSContextRef ctx, Image& image, const Arguments& args)
{
    image.loadByBase64(args.string(0));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef dispose(JSContextRef ctx, Image& image, const Arguments&)
{
    image.dispose();
    return JSValueMakeUndefined(ctx);
}

static JSValueRef getWidth(JSContextRef ctx, Image& image)
{
    return JSValueMakeNumber(ctx, image.width());
}

static JSValueRef getHeight(JSContextRef ctx, Image& image)
{
    return JSValueMakeNumber(ctx, image.height());
}

static JSValueRef getImageId(JSContextRef ctx, Image& image)
{
    return JSValueMakeNumber(ctx, image.imageId());
}

static JSValueRef getIsCompressed(JSContextRef ctx, Image& image)
{
    return JSValueMakeBoolean(ctx, image.isCompressed());
}

constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// JavaScriptCore reads this table up to the entry with a null name, so new functions go above it.
const JSStaticFunction imageFunctions[] = {
    { "loadByPath", bindingFunction<loadByPath>, kJSPropertyAttributeNone },
    { "loadByBase64", bindingFunction<loadByBase64>, kJSPropertyAttributeNone },
    { "dispose", bindingFunction<dispose>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// Each value has a null setter to match readOnly; a writable one would need a setter and other
// attributes. The null name again ends the table.
const JSStaticValue imageValues[] = {
    { "width", bindingGetter<getWidth>, nullptr, readOnly },
    { "height", bindingGetter<getHeight>, nullptr, readOnly },
    { "imageId", bindingGetter<getImageId>, nullptr, readOnly },
    { "isCompressed", bindingGetter<getIsCompressed>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

JSObjectRef constructImage(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the image; ours goes here.
    ObjectRef<Image> image = Image::create();
    // Must happen before `image` goes out of scope, because the script object's reference has to
    // exist before the local one is dropped.
    image->createScriptObject(ctx);
    return image->scriptObject();
}

} // namespace

JSClassRef imageClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The lambda runs on the first call only; later calls get the same class, whatever context
    // they serve.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "Image";
        definition.staticFunctions = imageFunctions;
        definition.staticValues = imageValues;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerImageBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, imageClass(), "Image", constructImage);
}

} // namespace vorel
