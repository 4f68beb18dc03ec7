/*
 * Hands out one general pasteboard: the borrowed replacement while one is set, else a local store
 * built on first use and kept after that.
 */
#include "platform/uikit/UIPasteboard.h"
#include "rt2/base/MainThread.h"

namespace vorel {

static UIPasteboard* s_generalPasteboard = nullptr;

UIPasteboard& UIPasteboard::generalPasteboard()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIPasteboard store;
    return s_generalPasteboard ? *s_generalPasteboard : store;
}

void UIPasteboard::setGeneral(UIPasteboard* pasteboard)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_generalPasteboard = pasteboard;
}

} // namespace vorel
