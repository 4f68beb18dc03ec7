// The runtime as the host's tests see it: services that record the host's
// handlers and its messages to the game, and a reachability the test sets.
#pragma once

#include "platform/reachability/ManualReachabilityMonitor.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/iOSNetworkStateListener.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test {

class HostTestServices final : public RuntimeServices {
public:
    explicit HostTestServices(uint32_t reachabilityFlags)
        : m_flags(reachabilityFlags)
    {
    }

    std::vector<std::string> handlerNames; // in registration order
    std::map<std::string, ExternalInterfaceHandler> handlers;
    std::vector<std::pair<std::string, std::string>> toGame;
    ManualReachabilityMonitor* reachability { nullptr };

    void addExternalInterfaceHandler(const std::string& name, ExternalInterfaceHandler handler) override
    {
        handlerNames.push_back(name);
        handlers[name] = std::move(handler);
    }
    void callScript(const std::string& name, const std::string& value, NativeContext*) override
    {
        toGame.emplace_back(name, value);
    }
    void resetExternalInterface() override { handlers.clear(); }
    std::shared_ptr<NetworkStateListener> createNetworkStateListener() override
    {
        auto monitor = std::make_unique<ManualReachabilityMonitor>(m_flags);
        reachability = monitor.get();
        return std::make_shared<iOSNetworkStateListener>(std::move(monitor));
    }

    // Runs the host handler `name` as the runtime would after a script sent it.
    void fromGame(const std::string& name, const std::string& value)
    {
        auto handler = handlers.find(name);
        if (handler != handlers.end())
            handler->second(value);
    }

private:
    uint32_t m_flags;
};

} // namespace vorel::test
