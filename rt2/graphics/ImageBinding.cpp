#include "rt2/graphics/ImageBinding.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/graphics/Image.h"

namespace vorel {

namespace {

#define IMAGE_FUNCTION(name)                                                                                           \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, [[maybe_unused]] size_t argc,                     \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)
#define IMAGE_GETTER(name) JSValueRef name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)

IMAGE_FUNCTION(loadByPath)
{
    if (Image* image = nativeOf<Image>(self))
        image->loadByPath(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

IMAGE_FUNCTION(loadByBase64)
{
    if (Image* image = nativeOf<Image>(self))
        image->loadByBase64(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

IMAGE_FUNCTION(dispose)
{
    if (Image* image = nativeOf<Image>(self))
        image->dispose();
    return JSValueMakeUndefined(ctx);
}

IMAGE_GETTER(getWidth)
{
    Image* image = nativeOf<Image>(self);
    return image ? JSValueMakeNumber(ctx, image->width()) : JSValueMakeUndefined(ctx);
}

IMAGE_GETTER(getHeight)
{
    Image* image = nativeOf<Image>(self);
    return image ? JSValueMakeNumber(ctx, image->height()) : JSValueMakeUndefined(ctx);
}

IMAGE_GETTER(getImageId)
{
    Image* image = nativeOf<Image>(self);
    return image ? JSValueMakeNumber(ctx, image->imageId()) : JSValueMakeUndefined(ctx);
}

IMAGE_GETTER(getIsCompressed)
{
    Image* image = nativeOf<Image>(self);
    return image ? JSValueMakeBoolean(ctx, image->isCompressed()) : JSValueMakeUndefined(ctx);
}

#undef IMAGE_FUNCTION
#undef IMAGE_GETTER

constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

const JSStaticFunction imageFunctions[] = {
    { "loadByPath", loadByPath, kJSPropertyAttributeNone },
    { "loadByBase64", loadByBase64, kJSPropertyAttributeNone },
    { "dispose", dispose, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

const JSStaticValue imageValues[] = {
    { "width", getWidth, nullptr, readOnly },
    { "height", getHeight, nullptr, readOnly },
    { "imageId", getImageId, nullptr, readOnly },
    { "isCompressed", getIsCompressed, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

JSObjectRef constructImage(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the image; ours goes here.
    ObjectRef<Image> image = Image::create();
    image->createScriptObject(ctx);
    return image->scriptObject();
}

} // namespace

JSClassRef imageClass()
{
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
    installJSConstructor(ctx, target, imageClass(), "Image", constructImage);
}

} // namespace vorel
