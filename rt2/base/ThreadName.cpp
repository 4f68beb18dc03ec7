// Linux refuses (ERANGE) names longer than 15 bytes instead of cutting them, so
// the name is cut here before it is handed over.
#include "rt2/base/ThreadName.h"

#include <cstring>
#include <pthread.h>

namespace vorel {

void setCurrentThreadName(const char* name)
{
    if (!name)
        return;
    char cut[16] {};
    std::strncpy(cut, name, sizeof(cut) - 1);
    pthread_setname_np(pthread_self(), cut);
}

} // namespace vorel
