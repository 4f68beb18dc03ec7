// The runtime as the host's tests see it: services that record the host's
// handlers and its messages to the game, and a reachability the test sets.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/reachability/ManualReachabilityMonitor.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/iOSNetworkStateListener.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test {

class HostTestServices final : public RuntimeServices {
public:
    // Watches the external interface through its "VorelExCall2017N2"
    // announcements: the host's handlers as they are registered and reset,
    // and every message sent to the game.
    explicit HostTestServices(uint32_t reachabilityFlags)
        : m_flags(reachabilityFlags)
    {
        NotificationCenter::defaultCenter().addObserver(
            this, ExternalInterface::notificationName, nullptr, [this](const Notification& notification) {
                const JsonValue& info = notification.userInfo;
                const std::string op = info["op"].GetString();
                const std::string name = info["name"].GetString();
                if (op == "add") {
                    handlerNames.push_back(name);
                    handlers.insert(name);
                } else if (op == "reset") {
                    handlers.clear();
                } else if (op == "calljs") {
                    toGame.emplace_back(name, info["value"].GetString());
                }
            });
    }
    ~HostTestServices() override { NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<std::string> handlerNames; // in registration order
    std::set<std::string> handlers; // registered since the last reset
    std::vector<std::pair<std::string, std::string>> toGame;
    ManualReachabilityMonitor* reachability { nullptr };

    std::shared_ptr<NetworkStateListener> createNetworkStateListener() override
    {
        auto monitor = std::make_unique<ManualReachabilityMonitor>(m_flags);
        reachability = monitor.get();
        return std::make_shared<iOSNetworkStateListener>(std::move(monitor));
    }

    // Hands the host handler `name` a message as a script's would arrive.
    void fromGame(const std::string& name, const std::string& value) { ExternalInterface::callNative(name, value); }

private:
    uint32_t m_flags;
};

} // namespace vorel::test
