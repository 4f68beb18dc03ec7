// The refresh keeps one timer while any of its links runs. Links register
// while running and are called from a copy of the list, each checked again
// before its call, so a link's callback may stop, start or destroy any link.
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

struct ScreenRefresh::State : std::enable_shared_from_this<ScreenRefresh::State> {
    State(RunLoop& loop, double rate)
        : runLoop(loop)
        , refreshRate(validRate(rate))
    {
    }

    void attach(ScreenRefreshLink* link);
    void detach(ScreenRefreshLink* link);
    void scheduleTimer();
    void refresh();
    bool isAttached(const ScreenRefreshLink* link) const
    {
        return std::find(links.begin(), links.end(), link) != links.end();
    }

    RunLoop& runLoop;
    double refreshRate;
    std::vector<ScreenRefreshLink*> links; // the running ones, in start order
    std::unique_ptr<RunLoop::Timer> timer;
};

class ScreenRefreshLink final : public DisplayLink {
public:
    ScreenRefreshLink(std::weak_ptr<ScreenRefresh::State> state, ScreenRefresh::Order order)
        : m_state(std::move(state))
        , m_order(order)
    {
    }
    ~ScreenRefreshLink() override { didStop(); }

    ScreenRefresh::Order order() const { return m_order; }
    void fire(double timestamp) { refresh(timestamp); }

private:
    void didStart() override
    {
        if (auto state = m_state.lock())
            state->attach(this);
    }
    void didStop() override
    {
        if (auto state = m_state.lock())
            state->detach(this);
    }

    std::weak_ptr<ScreenRefresh::State> m_state;
    ScreenRefresh::Order m_order;
};

void ScreenRefresh::State::attach(ScreenRefreshLink* link)
{
    if (isAttached(link))
        return;
    links.push_back(link);
    if (!timer)
        scheduleTimer();
}

void ScreenRefresh::State::detach(ScreenRefreshLink* link)
{
    std::erase(links, link);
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
    const std::vector<ScreenRefreshLink*> running = links;
    for (const auto order : { ScreenRefresh::Order::WithFrames, ScreenRefresh::Order::AfterFrames }) {
        for (ScreenRefreshLink* link : running) {
            if (link->order() == order && isAttached(link))
                link->fire(timestamp);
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
