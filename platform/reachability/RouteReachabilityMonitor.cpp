// The reachability of the default route on Linux, from the kernel's route
// netlink family. A thread subscribes to link, address and route changes
// (IPv4 and IPv6), keeps a RouteTable from one dump and the changes after it,
// and posts the flags to the run loop whenever they change; currentFlags()
// takes a dump of its own. Before: the interfaces were polled on a timer, and
// any interface with an address counted, routes or not.
// Pinned by RouteReachability.* (the parser and the table) and
// RouteReachabilityMonitor.ReadsTheMachineAndStopsCleanly.
#include "platform/reachability/ReachabilityMonitor.h"
#include "rt2/base/MainThread.h"

#include "platform/foundation/RunLoop.h"
#include "platform/reachability/RouteTable.h"
#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/ThreadName.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorel {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Large enough for any datagram the kernel sends on a route socket.
constexpr size_t receiveBufferSize = 32768;
// A dump that the kernel does not answer within this time is given up.
constexpr int dumpTimeoutSeconds = 2;

FileDescriptor openRouteSocket(uint32_t groups)
{
    FileDescriptor fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd.isValid())
        return fd;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return FileDescriptor();
    return fd;
}

bool requestDump(int fd, uint16_t type, uint32_t sequence)
{
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request {};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.rtgen_family = AF_UNSPEC;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel))
        == ssize_t(sizeof(request));
}

// Links, then addresses, then routes, each dump read to its end.
bool dumpInto(RouteTable& table)
{
    FileDescriptor fd = openRouteSocket(0);
    if (!fd.isValid())
        return false;
    timeval timeout { dumpTimeoutSeconds, 0 };
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::vector<uint8_t> buffer(receiveBufferSize);
    uint32_t sequence = 0;
    for (uint16_t type : { RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE }) {
        if (!requestDump(fd.get(), type, ++sequence))
            return false;
        bool done = false;
        while (!done) {
            const ssize_t received = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
            if (received <= 0) {
                log(LogLevel::Error, "reading the route table failed: %s", std::strerror(errno));
                return false;
            }
            for (const RouteMessage& message : parseRouteMessages({ buffer.data(), size_t(received) })) {
                if (message.kind == RouteMessage::Kind::DumpDone)
                    done = true;
                else if (message.kind == RouteMessage::Kind::Error && message.error != 0)
                    return false;
                else
                    table.apply(message);
            }
        }
    }
    return true;
}

class RouteReachabilityMonitor final : public ReachabilityMonitor {
public:
    explicit RouteReachabilityMonitor(RunLoop& runLoop)
        : m_runLoop(runLoop)
        , m_delivery(std::make_shared<Delivery>())
    {
    }

    ~RouteReachabilityMonitor() override
    {
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(m_stop.get(), &one, sizeof(one));
            m_thread.join();
        }
        // Changes already posted find no callback.
        m_delivery->onChange = nullptr;
    }

    std::optional<uint32_t> currentFlags() override
    {
        RouteTable table;
        if (!dumpInto(table))
            return std::nullopt;
        return table.reachabilityFlags();
    }

    void start(ChangeCallback onChange) override
    {
        VOREL_ASSERT(!m_thread.joinable() && "start() called twice");
        m_delivery->onChange = std::move(onChange);
        m_stop = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
        FileDescriptor changes = openRouteSocket(
            RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE);
        if (!m_stop.isValid() || !changes.isValid()) {
            log(LogLevel::Error, "cannot follow route changes: %s", std::strerror(errno));
            return;
        }
        m_thread = std::thread(
            [this, changes = std::make_shared<FileDescriptor>(std::move(changes))] { follow(changes->get()); });
    }

private:
    struct Delivery {
        ChangeCallback onChange; // main thread only
    };

    // The thread: a dump after subscribing (so no change falls between),
    // then each change as it comes; a receive overrun takes a new dump.
    void follow(int changes)
    {
        setCurrentThreadName("vorel.routes");
        RouteTable table;
        bool needsDump = true;
        std::optional<uint32_t> posted;
        std::vector<uint8_t> buffer(receiveBufferSize);
        while (true) {
            if (needsDump) {
                table.clear();
                needsDump = !dumpInto(table);
                if (!needsDump)
                    post(table.reachabilityFlags(), posted);
            }
            std::array<pollfd, 2> waits { { { changes, POLLIN, 0 }, { m_stop.get(), POLLIN, 0 } } };
            if (::poll(waits.data(), waits.size(), needsDump ? 1000 : -1) < 0 && errno != EINTR)
                return;
            if (waits[1].revents)
                return;
            if (!(waits[0].revents & POLLIN))
                continue;
            const ssize_t received = ::recv(changes, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (received < 0) {
                if (errno == ENOBUFS)
                    needsDump = true;
                continue;
            }
            for (const RouteMessage& message : parseRouteMessages({ buffer.data(), size_t(received) }))
                table.apply(message);
            if (!needsDump)
                post(table.reachabilityFlags(), posted);
        }
    }

    void post(uint32_t flags, std::optional<uint32_t>& posted)
    {
        if (posted == flags)
            return;
        posted = flags;
        m_runLoop.perform([delivery = m_delivery, flags] {
            if (delivery->onChange)
                delivery->onChange(flags);
        });
    }

    RunLoop& m_runLoop;
    std::shared_ptr<Delivery> m_delivery;
    FileDescriptor m_stop;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::createRouteMonitor(RunLoop& runLoop)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<RouteReachabilityMonitor>(runLoop);
}

} // namespace vorel
