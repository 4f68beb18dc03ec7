// ManualReachabilityMonitor: flags that a test sets; each setFlags() is a
// change the run loop delivers at once.
#pragma once

#include "platform/reachability/ReachabilityMonitor.h"

namespace vorel {

class ManualReachabilityMonitor final : public ReachabilityMonitor {
public:
    explicit ManualReachabilityMonitor(uint32_t flags)
        : m_flags(flags)
    {
    }

    std::optional<uint32_t> currentFlags() override { return m_flags; }
    void start(ChangeCallback onChange) override { m_onChange = std::move(onChange); }

    // Stores `flags` and reports them as a change.
    void setFlags(uint32_t flags)
    {
        m_flags = flags;
        if (m_onChange)
            m_onChange(flags);
    }

private:
    uint32_t m_flags;
    ChangeCallback m_onChange;
};

} // namespace vorel
