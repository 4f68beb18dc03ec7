// The per-frame callback list. Runs go over a copy of the entries because a
// callback calls into script ("oncomplete"), and script may delete any node,
// including the one being called or the next one in the list.
#include "rt2/render2d/displaylist/UpdateCallbackList.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <utility>

namespace vorel {

UpdateCallbackList& UpdateCallbackList::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UpdateCallbackList list;
    return list;
}

void UpdateCallbackList::add(UpdateCallback& callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_entries.push_back(&callback);
}

void UpdateCallbackList::remove(UpdateCallback& callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::erase(m_entries, &callback);
    for (std::vector<UpdateCallback*>* run : m_runs)
        std::replace(run->begin(), run->end(), &callback, static_cast<UpdateCallback*>(nullptr));
}

bool UpdateCallbackList::contains(const UpdateCallback& callback) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::find(m_entries.begin(), m_entries.end(), &callback) != m_entries.end();
}

void UpdateCallbackList::run(float elapsedMs)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<UpdateCallback*> copy = m_entries;
    m_runs.push_back(&copy);
    for (UpdateCallback*& entry : copy) {
        if (UpdateCallback* callback = std::exchange(entry, nullptr))
            callback->update(elapsedMs);
    }
    m_runs.pop_back();
}

} // namespace vorel
