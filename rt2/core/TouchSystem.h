// TouchSystem: the touch tracker, a member of the runtime context. It queues the
// platform's touch batches and delivers them to the game at the start of every
// tick through NativeContext::dispatchTouch. The tracker comes with the input
// support; until then the context holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>

namespace vorel {

// The touches of one platform event: identity, position in screen pixels and
// timestamp (seconds of the platform clock) of each. Up to ten touches are kept
// inline; a larger batch allocates.
class TouchBatch {
public:
    void add(int64_t id, float x, float y, double timestamp)
    {
        m_ids.push_back(id);
        m_xs.push_back(x);
        m_ys.push_back(y);
        m_timestamps.push_back(timestamp);
    }
    size_t count() const { return m_ids.size(); }
    int64_t id(size_t index) const { return m_ids[index]; }
    float x(size_t index) const { return m_xs[index]; }
    float y(size_t index) const { return m_ys[index]; }
    double timestamp(size_t index) const { return m_timestamps[index]; }

private:
    static constexpr size_t inlineCount = 10;
    boost::container::small_vector<int64_t, inlineCount> m_ids;
    boost::container::small_vector<float, inlineCount> m_xs;
    boost::container::small_vector<float, inlineCount> m_ys;
    boost::container::small_vector<double, inlineCount> m_timestamps;
};

class TouchSystem {
public:
    virtual ~TouchSystem() = default;
    // Sets the per-tick budget for move events.
    virtual void init() = 0;
    // Delivers the queued touch events (start of every tick).
    virtual void flush() = 0;
    // Cancels every active touch (the application entered the background).
    virtual void cancelAll() = 0;
    // Queue the touches of one platform event for the next flush.
    virtual void began(const TouchBatch&) = 0;
    virtual void moved(const TouchBatch&) = 0;
    virtual void ended(const TouchBatch&) = 0;
    virtual void cancelled(const TouchBatch&) = 0;
};

} // namespace vorel
