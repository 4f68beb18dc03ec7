// Dispatch walks a copy of the list and holds a reference on every member of
// the copy, so that a listener which removes pairs (freeing their holders) can
// never make a later turn read freed memory or mistake a new pair made at the
// same address for a listed one. Each running dispatch is told when the list
// itself is destroyed under it.
#include "rt2/bindings/ListenerList.h"

#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

struct ListenerList::DispatchScope {
    DispatchScope* outer { nullptr };
    bool listDestroyed { false };
};

ListenerList::~ListenerList()
{
    for (DispatchScope* scope = m_dispatch; scope; scope = scope->outer)
        scope->listDestroyed = true;
    clear();
}

bool ListenerList::contains(JSFunctionHolder* function, CoreObject* thisObject) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::find(m_entries.begin(), m_entries.end(), Entry(function, thisObject)) != m_entries.end();
}

void ListenerList::add(JSFunctionHolder* function, CoreObject* thisObject)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!function || contains(function, thisObject))
        return;
    m_entries.emplace_back(function, thisObject);
    retainEntry(m_entries.back());
}

void ListenerList::remove(JSFunctionHolder* function, CoreObject* thisObject)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto it = std::find(m_entries.begin(), m_entries.end(), Entry(function, thisObject));
    if (it == m_entries.end())
        return;
    const Entry entry = *it;
    m_entries.erase(it);
    releaseEntry(entry);
}

void ListenerList::clear()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (const Entry& entry : entries)
        releaseEntry(entry);
}

void ListenerList::retainEntry(const Entry& entry)
{
    entry.first->retain();
    if (entry.second && entry.second != m_owner)
        entry.second->retain();
}

void ListenerList::releaseEntry(const Entry& entry)
{
    entry.first->release();
    if (entry.second && entry.second != m_owner)
        entry.second->release();
}

void ListenerList::dispatch(size_t count, const ScriptValue* arguments)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_entries.empty())
        return;
    std::vector<ObjectRef<CoreObject>> keepAlive;
    keepAlive.reserve(m_entries.size() * 2);
    for (const Entry& entry : m_entries) {
        keepAlive.emplace_back(entry.first);
        keepAlive.emplace_back(entry.second);
    }
    const std::vector<Entry> snapshot = m_entries;
    DispatchScope scope { m_dispatch };
    m_dispatch = &scope;
    for (const Entry& entry : snapshot) {
        if (scope.listDestroyed)
            return;
        if (contains(entry.first, entry.second))
            entry.first->invoke(ScriptValueType::Undefined, entry.second, count, arguments);
    }
    if (!scope.listDestroyed)
        m_dispatch = scope.outer;
}

} // namespace vorel
