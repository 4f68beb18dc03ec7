// How the process's C allocator treats memory freed between frames. Every
// frame allocates and frees blocks of megabytes (the GL driver's per-draw
// storage, read-back buffers); glibc hands such blocks back to the kernel as
// soon as they are freed and the next frame faults every page in again, which
// costs more than the drawing. keepFreedMemoryForFrames() keeps them.
#pragma once

namespace vorel {

// Lets the allocator keep up to a few tens of megabytes of freed memory for
// reuse instead of returning it at once. Idempotent; any thread.
void keepFreedMemoryForFrames();

} // namespace vorel
