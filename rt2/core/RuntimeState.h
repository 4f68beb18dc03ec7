// RuntimeState: where a runtime context is in its life, as the host hears of it.
#pragma once

#include <cstdint>

namespace vorel {

enum class RuntimeState : int32_t {
    Idle = 0, // constructed; no report
    Error = 1, // the entry page could not be loaded; "@onError"
    Starting = 2, // scripts are running; "@onState" {"state":"starting"}
    Running = 3, // the first frame was drawn; "@onState" {"state":"running"}
    Stopped = 4, // stopped; no report
};

} // namespace vorel
