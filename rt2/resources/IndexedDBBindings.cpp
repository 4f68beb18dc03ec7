// Thin calls into IndexedDB and IndexedDBDatabase; the conversions of stored
// objects and keys are the only work done here.
#include "rt2/resources/IndexedDBBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/resources/IndexedDB.h"
#include "rt2/resources/IndexedDBDatabase.h"

#include <cmath>
#include <memory>

namespace vorel {

namespace {

// JSObjectCopyPropertyNames() hands its caller an owned array, so this deleter lets PropertyNames
// release it on every way out of recordArgument().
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
    // A missing argument or a plain value such as 5 or "a" ends here, with the record still as it
    // was constructed.
    if (!value || !JSValueIsObject(ctx, value))
        return record;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    PropertyNames names(JSObjectCopyPropertyNames(ctx, object));
    const size_t count = JSPropertyNameArrayGetCount(names.get());
    // Taken from the raw property count, before any value is looked at, so it can be true while
    // `fields` stays empty: { tags: [] } has one property but no storable one. add() relies on
    // this to tell such an object from {}.
    record.hadProperties = count > 0;
    for (size_t i = 0; i < count; ++i) {
        // The name belongs to the array and is not released here; it stays valid as long as
        // `names` does.
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names.get(), i);
        // A getter that throws fills this local, which is then dropped: the property is skipped,
        // the loop goes on with the next one, and the script sees no exception.
        JSValueRef exception = nullptr;
        JSValueRef property = JSObjectGetProperty(ctx, object, name, &exception);
        if (exception || !property)
            continue;
        // The kinds are tested without coercion, and null, undefined, arrays and other objects
        // match none of them and leave no field. For example { id: 5, tags: [1], ok: true } gives
        // the two fields id = 5.0 and ok = true. Unlike in keyArgument(), a number does not have
        // to be finite here.
        if (JSValueIsNumber(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), jsValueToDouble(ctx, property) });
        else if (JSValueIsBoolean(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), JSValueToBoolean(ctx, property) });
        else if (JSValueIsString(ctx, property))
            record.fields.push_back({ jsStringToStdString(name), jsValueToStdString(ctx, property) });
    }
    return record;
}

// A lookup key: a finite number, a boolean or a text; nullopt for any other
// kind (NaN would be stored as SQL NULL and match nothing).
std::optional<IndexedDBValue> keyArgument(const Arguments& args, size_t index)
{
    JSContextRef ctx = args.context();
    JSValueRef value = args.value(index);
    if (!value)
        return std::nullopt;
    // The kind the script used is kept: 5 becomes a double and "5" a std::string, and the two
    // match different rows later on.
    if (JSValueIsNumber(ctx, value)) {
        const double number = jsValueToDouble(ctx, value);
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    // A boolean is bound as 1 or 0 by bindValue(), so the key true finds the same rows as the key
    // 1.
    if (JSValueIsBoolean(ctx, value))
        return JSValueToBoolean(ctx, value);
    if (JSValueIsString(ctx, value))
        return jsValueToStdString(ctx, value);
    // null, undefined and objects end up like an absent argument. The callers differ in what they
    // make of that: get() and deleteRecord() answer with an error, while count() takes it as "no
    // key" and counts every row.
    return std::nullopt;
}

// The "keyPath" member of the options object, when it is a text.
std::optional<std::string> keyPathOption(const Arguments& args, size_t index)
{
    JSContextRef ctx = args.context();
    JSValueRef value = args.value(index);
    if (!value || !JSValueIsObject(ctx, value))
        return std::nullopt;
    JSString name("keyPath");
    // No exception slot is passed, so a getter that throws goes unreported.
    JSValueRef keyPath = JSObjectGetProperty(ctx, JSValueToObject(ctx, value, nullptr), name.get(), nullptr);
    // A key path of another kind, such as a number or an array of names, counts as not given, and
    // createObjectStore() then falls back to its default column.
    if (!keyPath || !JSValueIsString(ctx, keyPath))
        return std::nullopt;
    return jsValueToStdString(ctx, keyPath);
}

// The script brings the object for the third argument itself and gets undefined back, where the
// browser's indexedDB.open() would return a new request.
static JSValueRef open(JSContextRef ctx, const Arguments& args)
{
    IndexedDB::open(args.string(0), args.uint32(1), args.coreObject(2));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef deleteDatabase(JSContextRef ctx, const Arguments& args)
{
    IndexedDB::deleteDatabase(args.string(0));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef cmp(JSContextRef ctx, const Arguments& args)
{
    return JSValueMakeNumber(ctx, IndexedDB::compareKeys(args.string(0), args.string(1)));
}

// Takes no request, so the script gets undefined whether or not the table could be created;
// trans_objectStore can tell afterwards.
static JSValueRef db_createObjectStore(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.createObjectStore(args.string(0), keyPathOption(args, 1));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef db_deleteObjectStore(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.deleteObjectStore(args.string(0));
    return JSValueMakeUndefined(ctx);
}

// Has the raw JavaScriptCore callback signature and stands in the table without bindingFunction,
// so it has to fetch the native object from `self` on its own. When there is none, the call does
// nothing and still returns undefined.
JSValueRef db_close(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    if (auto* db = nativeOf<IndexedDBDatabase>(self))
        db->close();
    return JSValueMakeUndefined(ctx);
}

// Answers directly with a boolean, not with a store object, which is why every store_* method
// takes the store name as its first argument.
static JSValueRef trans_objectStore(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, db.hasObjectStore(args.string(0)));
}

static JSValueRef store_add(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.add(args.string(0), args.coreObject(1), recordArgument(args, 2));
    return JSValueMakeUndefined(ctx);
}

// The key path sits between the request and the record, so the record is argument 3 here but
// argument 2 in store_add.
static JSValueRef store_put(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.put(args.string(0), args.coreObject(1), args.string(2), recordArgument(args, 3));
    return JSValueMakeUndefined(ctx);
}

// The script names the column to search in argument 2. store_delete and store_count take no such
// argument, because the database reads the primary key column from the table.
static JSValueRef store_get(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.get(args.string(0), args.coreObject(1), args.string(2), keyArgument(args, 3));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef store_delete(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.deleteRecord(args.string(0), args.coreObject(1), keyArgument(args, 2));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef store_clear(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.clear(args.string(0), args.coreObject(1));
    return JSValueMakeUndefined(ctx);
}

// With null or no third argument the key is nullopt and the whole store is counted; store_get
// answers the same key with an error.
static JSValueRef store_count(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.count(args.string(0), args.coreObject(1), keyArgument(args, 2));
    return JSValueMakeUndefined(ctx);
}

// Returns its result directly and needs no request; an empty store name gives undefined.
static JSValueRef store_getKeyPath(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    const std::optional<std::string> keyPath = db.getKeyPath(args.string(0));
    return keyPath ? makeJSStringValueFromStdString(ctx, *keyPath) : JSValueMakeUndefined(ctx);
}

// Argument 2 is a list of columns in one text, so "name,age" asks for a single index over both
// columns.
static JSValueRef store_createIndex(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.createIndex(args.string(0), args.string(1), args.string(2), args.boolean(3));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef store_deleteIndex(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.deleteIndex(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

// Argument 2 lists the columns to read. All rows arrive in one answer, so there is no cursor for
// the script to advance.
static JSValueRef store_openKeyCursor(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.openKeyCursor(args.string(0), args.coreObject(1), args.string(2));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef store_openCursor(JSContextRef ctx, IndexedDBDatabase& db, const Arguments& args)
{
    db.openCursor(args.string(0), args.coreObject(1));
    return JSValueMakeUndefined(ctx);
}

// JavaScriptCore reads this array until it meets an entry with a null name, so new methods go
// above the last line and that line has to stay.
const JSStaticFunction databaseFunctions[] = {
    { "db_createObjectStore", bindingFunction<db_createObjectStore>, kJSPropertyAttributeNone },
    { "db_deleteObjectStore", bindingFunction<db_deleteObjectStore>, kJSPropertyAttributeNone },
    { "db_close", db_close, kJSPropertyAttributeNone },
    { "trans_objectStore", bindingFunction<trans_objectStore>, kJSPropertyAttributeNone },
    { "store_add", bindingFunction<store_add>, kJSPropertyAttributeNone },
    { "store_put", bindingFunction<store_put>, kJSPropertyAttributeNone },
    { "store_get", bindingFunction<store_get>, kJSPropertyAttributeNone },
    { "store_delete", bindingFunction<store_delete>, kJSPropertyAttributeNone },
    { "store_clear", bindingFunction<store_clear>, kJSPropertyAttributeNone },
    { "store_count", bindingFunction<store_count>, kJSPropertyAttributeNone },
    { "store_getKeyPath", bindingFunction<store_getKeyPath>, kJSPropertyAttributeNone },
    { "store_createIndex", bindingFunction<store_createIndex>, kJSPropertyAttributeNone },
    { "store_deleteIndex", bindingFunction<store_deleteIndex>, kJSPropertyAttributeNone },
    { "store_openKeyCursor", bindingFunction<store_openKeyCursor>, kJSPropertyAttributeNone },
    { "store_openCursor", bindingFunction<store_openCursor>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// Has no closing null entry, unlike databaseFunctions: registerIndexedDB() passes the length with
// std::size, and a null entry added here would be counted as a function.
const JSFunctionEntry constructorFunctions[] = {
    { "open", scriptFunction<open> },
    { "deleteDatabase", scriptFunction<deleteDatabase> },
    { "cmp", scriptFunction<cmp> },
};

} // namespace

// The class is created on the first call and its reference is never released, so it lasts as long
// as the process. Constructor and handles must share this one class, since createScriptObject()
// binds each handle to it and that is where the script finds the db_* and store_* methods.
JSClassRef indexedDBClass()
{
    VOREL_ASSERT_MAIN_THREAD();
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
    VOREL_ASSERT_MAIN_THREAD();
    // throwNotConstructor fills the place of the construct callback, because handles are made
    // natively by IndexedDBDatabase::create(). The class is shared, but each call makes a new
    // constructor object for its context.
    JSConstructor constructor = makeJSConstructor(ctx, indexedDBClass(), "indexedDB", throwNotConstructor);
    installJSFunctions(ctx, constructor.constructor, constructorFunctions, std::size(constructorFunctions));
    setJSProperty(ctx, target, constructor.name.get(), constructor.constructor);
}

} // namespace vorel
