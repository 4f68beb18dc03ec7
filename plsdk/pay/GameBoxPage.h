// The game box's web page (ShareVale's iosWapBoxUrl), which the pay screens
// offer after a payment and beside the coupons: opened in the system
// browser, and only when it is an http or https address (it comes from a
// server reply).
// REQUIRES: main thread only.
#pragma once

namespace vorel {

// Returns whether the page was handed to the system.
bool openGameBoxPage();

} // namespace vorel
