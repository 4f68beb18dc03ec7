// PLUserHome: the user centre's home ("我的") without views: the player's
// card, balances, coupons, unread messages, phone and real-name state from
// one "sdkhome/index" reply, and what the page's switches and dialogs change
// (automatic login, the helper button, a bound or unbound phone, a verified
// name, a message read). The home page observes it and only shows. A refused
// or failed load keeps what was loaded before.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <optional>
#include <string>

namespace vorel {

class PLUserHome {
public:
    static constexpr const char* homePath = "sdkhome/index";

    // What the home page is told.
    class Observer {
    public:
        // A reply arrived: the card and its figures changed.
        virtual void homeDidLoad() = 0;
        // The load was refused (with the server's message) or got no reply.
        virtual void homeDidFail(const std::optional<std::string>& message) = 0;

    protected:
        ~Observer() = default;
    };

    explicit PLUserHome(Observer& observer);
    PLUserHome(const PLUserHome&) = delete;
    PLUserHome& operator=(const PLUserHome&) = delete;

    void loadData();

    // The payload "c" of the last home reply that succeeded (an empty object before).
    const JsonValue& dic() const { return m_dic; }
    // The player's card ("uinfo"); an empty object before a reply.
    const JsonValue& user() const;
    // A field of the player's card ("uinfo") or of the coupon summary ("coupon"); "" when missing.
    std::string userText(const char* key) const;
    std::string couponText(const char* key) const;
    // The unread messages; a message read in the messages screen counts down.
    long long unread() const { return m_unread; }
    void messageRead();

    bool isBang() const { return m_isBang; }
    void setIsBang(bool bound) { m_isBang = bound; }
    bool isRz() const { return m_isRz; }
    void setIsRz(bool verified) { m_isRz = verified; }

    // The switches: automatic login, and the helper button (which, once
    // switched off, stays hidden until the game starts again).
    bool isAutoLogin() const;
    void setAutoLogin(bool on);
    bool isHelperShown() const;
    void hideHelper();

    // Where the page's web pages are.
    std::string titleLevelsAddress() const;
    std::string chatAddress() const;
    std::string realNameDetailsAddress() const;

    const std::function<void()>& logoutBlock() const { return m_logoutBlock; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    void logout() const;

private:
    void homeArrived(const JsonValue& reply);

    Observer& m_observer;
    std::function<void()> m_logoutBlock;
    JsonDocument m_dic;
    long long m_unread { 0 };
    bool m_isBang { false };
    bool m_isRz { false };
    WeakPtrFactory<PLUserHome> m_weakFactory { *this };
};

} // namespace vorel
