// ListenerList: the script listeners a native object fires, as ordered pairs of
// (function, this object). The list retains both members of each pair
// (retain: a pin and a reference), so neither the function nor the object's JS
// wrapper goes away while it is listed. The one exception is the list's owner:
// a pair whose object is the owner does not retain it, since the owner
// outlives its own lists and a reference would keep it (and its JS wrapper)
// forever.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptValue.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace vorel {

class ListenerList {
public:
    ListenerList() = default;
    // `owner`: the object that holds this list.
    explicit ListenerList(CoreObject* owner)
        : m_owner(owner)
    {
    }
    ~ListenerList();
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Appends the pair; nothing for a null function or a pair already listed.
    void add(JSFunctionHolder* function, CoreObject* thisObject);
    // Removes the pair, keeping the order of the others.
    void remove(JSFunctionHolder* function, CoreObject* thisObject);
    void clear();
    // Calls each pair listed when dispatch starts that is still listed at its
    // turn; pairs added during the dispatch wait for the next one. The list may
    // be changed, or destroyed, by the listeners it calls.
    void dispatch(size_t count, const ScriptValue* arguments);

    size_t size() const { return m_entries.size(); }
    bool contains(JSFunctionHolder* function, CoreObject* thisObject) const;

private:
    using Entry = std::pair<JSFunctionHolder*, CoreObject*>;
    struct DispatchScope;

    void retainEntry(const Entry&);
    void releaseEntry(const Entry&);

    CoreObject* m_owner { nullptr };
    std::vector<Entry> m_entries;
    DispatchScope* m_dispatch { nullptr }; // innermost running dispatch
};

} // namespace vorel
