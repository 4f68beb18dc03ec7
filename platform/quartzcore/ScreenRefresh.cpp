// The refresh keeps one timer while any of its links runs. Links register
// while running and are called from a copy of the list, each checked again
// before its call, so a link's callback may stop, start or destroy any link.
// The list holds each link's entry, not the link: an entry lives as long as
// a copy holds it, so a link destroyed during a refresh is found gone without
// being read, and a new link made at its address has an entry of its own.
#include "platform/quartzcore/ScreenRefresh.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorel {

namespace {

constexpr double defaultRefreshRate = 60;

double validRate(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : defaultRefreshRate;
}

} // namespace

class ScreenRefreshLink;

// A link as the refresh knows it, made with the link; the link leaves the
// list before it goes.
struct LinkEntry {
    ScreenRefreshLink* link;
    ScreenRefresh::Order order;
};

struct ScreenRefresh::State : std::enable_shared_from_this<ScreenRefresh::State> {
    State(RunLoop& loop, double rate)
        : runLoop(loop)
        , refreshRate(validRate(rate))
    {
    }

    void attach(const std::shared_ptr<LinkEntry>& entry);
    void detach(const std::shared_ptr<LinkEntry>& entry);
    void scheduleTimer();
    void refresh();
    bool isAttached(const std::shared_ptr<LinkEntry>& entry) const
    {
        return std::find(links.begin(), links.end(), entry) != links.end();
    }

    RunLoop& runLoop;
    double refreshRate;
    std::vector<std::shared_ptr<LinkEntry>> links; // the running ones, in start order
    std::unique_ptr<RunLoop::Timer> timer;
};

class ScreenRefreshLink final : public DisplayLink {
public:
    ScreenRefreshLink(std::weak_ptr<ScreenRefresh::State> state, ScreenRefresh::Order order)
        : m_state(std::move(state))
        , m_entry(std::make_shared<LinkEntry>(LinkEntry { this, order }))
    {
    }
    ~ScreenRefreshLink() override { didStop(); }

    void fire(double timestamp) { refresh(timestamp); }

private:
    void didStart() override
    {
        if (auto state = m_state.lock())
            state->attach(m_entry);
    }
    void didStop() override
    {
        if (auto state = m_state.lock())
            state->detach(m_entry);
    }

    std::weak_ptr<ScreenRefresh::State> m_state;
    std::shared_ptr<LinkEntry> m_entry;
};

void ScreenRefresh::State::attach(const std::shared_ptr<LinkEntry>& entry)
{
    if (isAttached(entry))
        return;
    links.push_back(entry);
    if (!timer)
        scheduleTimer();
}

void ScreenRefresh::State::detach(const std::shared_ptr<LinkEntry>& entry)
{
    std::erase(links, entry);
    if (links.empty())
        timer = nullptr;
}

void ScreenRefresh::State::scheduleTimer()
{
    const double period = 1 / refreshRate;
    timer = runLoop.scheduleTimer(period, period, [this] { refresh(); });
}

void ScreenRefresh::State::refresh()
{
    // A callback may destroy the refresh itself.
    const auto keep = shared_from_this();
    const double timestamp = runLoop.clock().now();
    const std::vector<std::shared_ptr<LinkEntry>> running = links;
    for (const auto order : { ScreenRefresh::Order::WithFrames, ScreenRefresh::Order::AfterFrames }) {
        for (const auto& entry : running) {
            if (entry->order == order && isAttached(entry))
                entry->link->fire(timestamp);
        }
    }
}

ScreenRefresh::ScreenRefresh(RunLoop& runLoop, double refreshRate)
    : m_state(std::make_shared<State>(runLoop, refreshRate))
{
}

ScreenRefresh::~ScreenRefresh() = default;

std::unique_ptr<DisplayLink> ScreenRefresh::createDisplayLink(Order order)
{
    return std::make_unique<ScreenRefreshLink>(m_state, order);
}

double ScreenRefresh::refreshRate() const
{
    return m_state->refreshRate;
}

void ScreenRefresh::setRefreshRate(double refreshRate)
{
    m_state->refreshRate = validRate(refreshRate);
    if (m_state->timer)
        m_state->scheduleTimer();
}

} // namespace vorel
