// Where the user centre's lists send the player out of themselves: a web
// page of the platform inside the SDK (a message's page) and an address the
// system opens (the game box). The embedding SDK sets both once its web page
// screen and the system's opener are there; until then a request is logged
// and goes nowhere.
// REQUIRES: main thread only.
#pragma once

#include <functional>
#include <string>

namespace vorel {

class UINavigationController;

struct PLUcenterLinks {
    // Pushes a web page titled `name` showing `url` on `navigation`; back returns to the list.
    using WebPageOpener
        = std::function<void(UINavigationController* navigation, const std::string& name, const std::string& url)>;
    using URLOpener = std::function<void(const std::string& url)>;

    static void setWebPageOpener(WebPageOpener opener);
    static void setURLOpener(URLOpener opener);

    static void openWebPage(UINavigationController* navigation, const std::string& name, const std::string& url);
    static void openURL(const std::string& url);
};

} // namespace vorel
