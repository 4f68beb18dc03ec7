// Naming the calling thread, so that debuggers and `top -H` show what a runtime
// thread is for.
#pragma once

namespace vorel {

// Names the calling thread. Linux keeps at most 15 bytes; a longer name is cut.
// May be called from any thread.
void setCurrentThreadName(const char* name);

} // namespace vorel
