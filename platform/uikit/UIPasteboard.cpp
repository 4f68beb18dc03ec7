#include "platform/uikit/UIPasteboard.h"

namespace vorel {

static UIPasteboard* s_generalPasteboard = nullptr;

UIPasteboard& UIPasteboard::generalPasteboard()
{
    static UIPasteboard store;
    return s_generalPasteboard ? *s_generalPasteboard : store;
}

void UIPasteboard::setGeneral(UIPasteboard* pasteboard)
{
    s_generalPasteboard = pasteboard;
}

} // namespace vorel
