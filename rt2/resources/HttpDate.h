// HTTP dates as servers write them in Date, Expires and Last-Modified: the
// three forms of RFC 7231 (IMF-fixdate, RFC 850 and asctime) and the looser
// variants found in the wild (any case, numeric zones, common zone names,
// am/pm, fractions of a second). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel {

// Microseconds since the epoch, or nullopt when `text` is not a date. A date
// without a zone is taken as local time.
std::optional<int64_t> parseHttpDate(std::string_view text);

} // namespace vorel
