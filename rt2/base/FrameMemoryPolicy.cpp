// The limits are set once: the settings are process-wide and later calls
// would only repeat them. With an explicit mmap threshold glibc stops moving
// it on its own, so blocks below 32 MiB (a 4K frame is 32 MiB) come from the
// heap, where a freed block is found again by the next frame.
#include "rt2/base/FrameMemoryPolicy.h"

#include "rt2/base/Log.h"

#include <malloc.h>
#include <mutex>

namespace vorel {

void keepFreedMemoryForFrames()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int mebibyte = 1024 * 1024;
        const bool set = mallopt(M_MMAP_THRESHOLD, 32 * mebibyte) && mallopt(M_TRIM_THRESHOLD, 64 * mebibyte)
            && mallopt(M_TOP_PAD, 16 * mebibyte);
        if (!set)
            log(LogLevel::Warning, "The allocator refused the frame memory limits");
    });
}

} // namespace vorel
