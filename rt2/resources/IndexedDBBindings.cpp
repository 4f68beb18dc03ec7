// Thin calls into IndexedDB and IndexedDBDatabase; the conversions of stored
// objects and keys are the only work done here.
#include "rt2/resources/IndexedDBBindings.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/resources/IndexedDB.h"
#include "rt2/resources/IndexedDBDatabase.h"

#include <memory>

namespace vorel {

namespace {

struct ReleasePropertyNames {
    void operator()(JSPropertyNameArrayRef names) const { JSPropertyNameArrayRelease(names); }
};
using PropertyNames = std::unique_ptr<OpaqueJSPropertyNameArray, ReleasePropertyNames>;

// The number, boolean and text properties of the object at `index`, in
// enumeration order.
IndexedDBRecord recordArgument(const Arguments& args, size_t index)
{
    IndexedDBRecord record;
    JSContextRef ctx = args.context();
    JSValueRef value = args.value(index);
    if (!value || !JSValueIsObject(ctx, value))
        return record;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    PropertyNames names(JSObjectCopyPropertyNames(ctx, object));
    const size_t count = JSPropertyNameArrayGetCount(names.get());
    record.hadProperties = count > 0;
    for (size_t i = 0; i < count; ++i) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names.get(), i);
        JSValueRef exception = nullptr;
        JSValueRef property = JSObjectGetProperty(ctx, object, name, &exception);
        if (exception || !property)
            continue;
        if (JSValueIsNumber(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), jsValueToDouble(ctx, property) });
        else if (JSValueIsBoolean(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), JSValueToBoolean(ctx, property) });
        else if (JSValueIsString(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), jsValueToStdString(ctx, property) });
    }
    return record;
}

// A lookup key: a number, a boolean or a text; nullopt for any other kind.
std::optional<IndexedDBValue> keyArgument(const Arguments& args, size_t index)
{
    JSContextRef ctx = args.context();
    JSValueRef value = args.value(index);
    if (!value)
        return std::nullopt;
    if (JSValueIsNumber(ctx, value))
        return jsValueToDouble(ctx, value);
    if (JSValueIsBoolean(ctx, value))
        return JSValueToBoolean(ctx, value);
    if (JSValueIsString(ctx, value))
        return jsValueToStdString(ctx, value);
    return std::nullopt;
}

std::optional<std::string> textArgument(const Arguments& args, size_t index)
{
    JSValueRef value = args.value(index);
    if (!value || !JSValueIsString(args.context(), value))
        return std::nullopt;
    return jsValueToStdString(args.context(), value);
}

// The "keyPath" member of the options object, when it is a text.
std::optional<std::string> keyPathOption(const Arguments& args, size_t index)
{
    JSContextRef ctx = args.context();
    JSValueRef value = args.value(index);
    if (!value || !JSValueIsObject(ctx, value))
        return std::nullopt;
    JSString name("keyPath");
    JSValueRef keyPath = JSObjectGetProperty(ctx, JSValueToObject(ctx, value, nullptr), name.get(), nullptr);
    if (!keyPath || !JSValueIsString(ctx, keyPath))
        return std::nullopt;
    return jsValueToStdString(ctx, keyPath);
}

#define INDEXED_DB_FUNCTION(name)                                                                                      \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
// The functions of the constructor object, which have no handle.
#define INDEXED_DB_STATIC_FUNCTION(name)                                                                               \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)

INDEXED_DB_STATIC_FUNCTION(open)
{
    Arguments args(ctx, argc, argv);
    IndexedDB::open(args.string(0), args.uint32(1), args.coreObject(2));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_STATIC_FUNCTION(deleteDatabase)
{
    Arguments args(ctx, argc, argv);
    IndexedDB::deleteDatabase(args.string(0));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_STATIC_FUNCTION(cmp)
{
    Arguments args(ctx, argc, argv);
    return JSValueMakeNumber(ctx, IndexedDB::compareKeys(args.string(0), args.string(1)));
}

INDEXED_DB_FUNCTION(db_createObjectStore)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->createObjectStore(args.string(0), keyPathOption(args, 1));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(db_deleteObjectStore)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->deleteObjectStore(args.string(0));
    return JSValueMakeUndefined(ctx);
}

JSValueRef db_close(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    if (auto* db = nativeOf<IndexedDBDatabase>(self))
        db->close();
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(trans_objectStore)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return JSValueMakeBoolean(ctx, db->hasObjectStore(args.string(0)));
}

INDEXED_DB_FUNCTION(store_add)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->add(args.string(0), args.coreObject(1), recordArgument(args, 2));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_put)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->put(args.string(0), args.coreObject(1), args.string(2), recordArgument(args, 3));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_get)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->get(args.string(0), args.coreObject(1), args.string(2), textArgument(args, 3));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_delete)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->deleteRecord(args.string(0), args.coreObject(1), keyArgument(args, 2));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_clear)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->clear(args.string(0), args.coreObject(1));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_count)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->count(args.string(0), args.coreObject(1), args.string(2));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_getKeyPath)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    const std::optional<std::string> keyPath = db->getKeyPath(args.string(0));
    return keyPath ? makeJSStringValueFromStdString(ctx, *keyPath) : JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_createIndex)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->createIndex(args.string(0), args.string(1), args.string(2), args.boolean(3));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_deleteIndex)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->deleteIndex(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_openKeyCursor)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->openKeyCursor(args.string(0), args.coreObject(1), args.string(2));
    return JSValueMakeUndefined(ctx);
}

INDEXED_DB_FUNCTION(store_openCursor)
{
    auto* db = nativeOf<IndexedDBDatabase>(self);
    if (!db)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    db->openCursor(args.string(0), args.coreObject(1));
    return JSValueMakeUndefined(ctx);
}

#undef INDEXED_DB_FUNCTION
#undef INDEXED_DB_STATIC_FUNCTION

const JSStaticFunction databaseFunctions[] = {
    { "db_createObjectStore", db_createObjectStore, kJSPropertyAttributeNone },
    { "db_deleteObjectStore", db_deleteObjectStore, kJSPropertyAttributeNone },
    { "db_close", db_close, kJSPropertyAttributeNone },
    { "trans_objectStore", trans_objectStore, kJSPropertyAttributeNone },
    { "store_add", store_add, kJSPropertyAttributeNone },
    { "store_put", store_put, kJSPropertyAttributeNone },
    { "store_get", store_get, kJSPropertyAttributeNone },
    { "store_delete", store_delete, kJSPropertyAttributeNone },
    { "store_clear", store_clear, kJSPropertyAttributeNone },
    { "store_count", store_count, kJSPropertyAttributeNone },
    { "store_getKeyPath", store_getKeyPath, kJSPropertyAttributeNone },
    { "store_createIndex", store_createIndex, kJSPropertyAttributeNone },
    { "store_deleteIndex", store_deleteIndex, kJSPropertyAttributeNone },
    { "store_openKeyCursor", store_openKeyCursor, kJSPropertyAttributeNone },
    { "store_openCursor", store_openCursor, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

const JSFunctionEntry constructorFunctions[] = {
    { "open", open },
    { "deleteDatabase", deleteDatabase },
    { "cmp", cmp },
};

} // namespace

JSClassRef indexedDBClass()
{
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "indexedDB";
        definition.staticFunctions = databaseFunctions;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerIndexedDB(JSContextRef ctx, JSObjectRef target)
{
    JSConstructor constructor = makeJSConstructor(ctx, indexedDBClass(), "indexedDB", throwNotConstructor);
    installJSFunctions(ctx, constructor.constructor, constructorFunctions, std::size(constructorFunctions));
    setJSProperty(ctx, target, constructor.name.get(), constructor.constructor);
}

} // namespace vorel
