// The built-in list: 37 emoticons (U+1F600 to U+1F64F), stored as escapes.
#include "plsdk/ucenter/PLStickerDataManager.h"

#include "plsdk/ucenter/NSStringEmoji.h"

namespace vorel {

const PLStickerDataManager& PLStickerDataManager::sharedInstance()
{
    // Made under the language's once-only guard, from any thread.
    static const PLStickerDataManager manager;
    return manager;
}

// Each backslash is doubled, so an entry is twelve plain characters naming a surrogate pair and
// not the emoji itself. The first, D83D and DE20, stands for 0x10000 + 0x3D * 0x400 + 0x220 =
// 0x1F620. The order here becomes the order of allEmojis().
PLStickerDataManager::PLStickerDataManager()
    : m_dataSource {
        "\\uD83D\\uDE20",
        "\\uD83D\\uDE29",
        "\\uD83D\\uDE32",
        "\\uD83D\\uDE1E",
        "\\uD83D\\uDE35",
        "\\uD83D\\uDE30",
        "\\uD83D\\uDE0B",
        "\\uD83D\\uDE1D",
        "\\uD83D\\uDE1C",
        "\\uD83D\\uDE24",
        "\\uD83D\\uDE0D",
        "\\uD83D\\uDE12",
        "\\uD83D\\uDE18",
        "\\uD83D\\uDE1A",
        "\\uD83D\\uDE37",
        "\\uD83D\\uDE33",
        "\\uD83D\\uDE03",
        "\\uD83D\\uDE05",
        "\\uD83D\\uDE22",
        "\\uD83D\\uDE04",
        "\\uD83D\\uDE0A",
        "\\uD83D\\uDE01",
        "\\uD83D\\uDE06",
        "\\uD83D\\uDE2D",
        "\\uD83D\\uDE28",
        "\\uD83D\\uDE23",
        "\\uD83D\\uDE21",
        "\\uD83D\\uDE0C",
        "\\uD83D\\uDE16",
        "\\uD83D\\uDE25",
        "\\uD83D\\uDE13",
        "\\uD83D\\uDE0F",
        "\\uD83D\\uDE2A",
        "\\uD83D\\uDE31",
        "\\uD83D\\uDE14",
        "\\uD83D\\uDE2B",
        "\\uD83D\\uDE09",
    }
{
    // The escapes are already in place here, since members are initialised before the
    // constructor's body runs.
    initEmojis();
}

void PLStickerDataManager::initEmojis()
{
    // Cleared first, so a second call would refill the list and not double it. Each entry keeps
    // its escape beside the image made from it.
    m_allEmojis.clear();
    for (const std::string& escape : m_dataSource)
        m_allEmojis.push_back({ escape, NSStringEmoji::emojiImage(escape) });
}

} // namespace vorel
