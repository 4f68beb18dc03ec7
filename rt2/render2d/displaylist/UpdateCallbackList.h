// UpdateCallbackList: the per-frame callbacks of the native display list (the
// running particle systems), advanced together by the elapsed milliseconds
// the script passes to nrUpdateCallbackList. A callback may add or remove
// entries, or delete other entries' objects, while the list runs: the run
// goes over a copy, and an entry removed meanwhile is not called again.
// REQUIRES: main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace vorel {

class UpdateCallback {
public:
    virtual void update(float elapsedMs) = 0;

protected:
    ~UpdateCallback() = default;
};

class UpdateCallbackList {
public:
    // The process-wide list, made on first use.
    static UpdateCallbackList& shared();

    // Appends `callback` (borrowed: it must be removed before it is destroyed).
    void add(UpdateCallback& callback);
    // Takes out every entry of `callback`; nothing when it has none.
    void remove(UpdateCallback& callback);
    bool contains(const UpdateCallback& callback) const;
    size_t size() const { return m_entries.size(); }

    // Calls update(elapsedMs) on every entry in list order. Entries added
    // during the run wait for the next one.
    void run(float elapsedMs);

private:
    std::vector<UpdateCallback*> m_entries;
    // The copies that the runs in progress go over (a callback may start a
    // run of its own through script); removed entries are cleared in each.
    std::vector<std::vector<UpdateCallback*>*> m_runs;
};

} // namespace vorel
