// The script's indexedDB: the class "indexedDB", whose instances are database
// handles (IndexedDBDatabase) with the methods db_*, trans_objectStore and
// store_*, and whose constructor object carries open, deleteDatabase and cmp.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

JSClassRef indexedDBClass();
// Installs the constructor object as the property "indexedDB" of `target`.
void registerIndexedDB(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
