// Which addresses leave the SDK or load in its web views. Most come from
// server replies (the game box's address of the login reply, a pay page, a
// list row's page), and the system opener hands anything it is given to the
// desktop (xdg-open), where file:, smb: or a program's own scheme can reach
// files and programs. So every caller goes through here:
// - the system opener gets web addresses only (http or https with a host),
//   and the box app's own scheme only as the build's setting names it;
// - the SDK's web views load web addresses and the blank page only, for the
//   first address and for every link or redirect inside a page.
// Refusals are logged without the address's query.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include <string_view>

namespace vorel {

// Whether `url` is an http or https address with a host.
bool isWebAddress(std::string_view url);

// Hands `url` to the system browser when it is a web address; `who` names
// the caller in the log of a refusal. Returns whether it was handed over.
bool openWebAddress(std::string_view url, std::string_view who);

// The game box's web page (ShareVale's iosWapBoxUrl, from the login reply)
// through openWebAddress. Returns whether it was handed over.
bool openGameBoxPage(std::string_view who);

// Opens `address` in the box app: only an address in the box app's scheme
// (PlatformSettings boxAppScheme), and only when the system can open it.
bool openBoxAppAddress(std::string_view address);

// Whether an SDK web view may load `url`: a web address or "about:blank".
// A refusal is logged, naming `who`.
bool mayLoadInSdkWebView(std::string_view url, std::string_view who);

} // namespace vorel
