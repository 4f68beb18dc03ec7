// AlipayClient: the payment app's client library of this build. There is no
// payment app here: an order handed over is kept (its order string and return
// scheme), and when an outcome is set the client answers the way the app
// does, later on its queue, by handing the application a "safepay" URL with
// the order's return scheme. The result travels in that URL's query
// ("resultStatus" and "memo", form-encoded), a format of this build, and
// processOrderWithPaymentResultStandbyCallback() reads it back into the
// result dictionary.
// REQUIRES: main thread only; the queue outlives the client.
#pragma once

#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class DispatchQueue;

class AlipayClient {
public:
    struct Order {
        std::string orderString;
        std::string scheme;
    };
    // What the app answers an order with.
    struct Outcome {
        std::string resultStatus;
        std::string memo;
    };
    using ResultCallback = std::function<void(const JsonValue& resultDic)>;
    // The application's path for URLs handed to it.
    using OpenURL = std::function<void(const std::string& url)>;

    // The process's client, made on first use: it answers on the main
    // dispatch queue and has no URL path until one is set.
    static AlipayClient& defaultService();

    AlipayClient(DispatchQueue& queue, OpenURL openURL);
    AlipayClient(const AlipayClient&) = delete;
    AlipayClient& operator=(const AlipayClient&) = delete;

    // Where answers are queued and which URL path takes them. Answers
    // already queued are dropped.
    void setQueueAndURLPath(DispatchQueue& queue, OpenURL openURL);
    // The outcome of the orders that come after; nullopt: no answer (the
    // player never comes back from the app).
    void setOutcome(std::optional<Outcome> outcome) { m_outcome = std::move(outcome); }
    // No outcome, no orders kept, queued answers dropped.
    void reset();

    // Hands `orderString` to the app; its answer comes back through the URL
    // path as "<scheme>://safepay/?…". `completion` is the library's own road
    // when it pays without the app, which this build does not have: it is
    // never called.
    void payOrderFromSchemeCallback(
        const std::string& orderString, const std::string& scheme, const ResultCallback& completion);
    // Reads the result dictionary from a "safepay" URL and hands it to
    // `callback`; false, calling nothing, for any other URL.
    bool processOrderWithPaymentResultStandbyCallback(const std::string& url, const ResultCallback& callback);

    const std::vector<Order>& orders() const { return m_orders; }

    // The URL the app hands back for `outcome`.
    static std::string resultURL(const std::string& scheme, const Outcome& outcome);
    // The result dictionary of a "safepay" URL ({"resultStatus", "memo"},
    // each present when the query holds it), or nullopt for another URL.
    static std::optional<JsonDocument> resultFromURL(const std::string& url);

private:
    DispatchQueue* m_queue;
    OpenURL m_openURL;
    std::optional<Outcome> m_outcome;
    std::vector<Order> m_orders;
    WeakPtrFactory<AlipayClient> m_weakFactory { *this };
};

} // namespace vorel
