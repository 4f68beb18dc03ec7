// PLStickerDataManager: the built-in emoji list, decoded once per process.
// It is a constant of the program, not state of the SDK's run: it is read
// only, and the same whether or not the SDK is started.
#pragma once

#include "plsdk/ucenter/PLEmoji.h"

#include <string>
#include <vector>

namespace vorel {

class PLStickerDataManager {
public:
    static const PLStickerDataManager& sharedInstance();

    // The 37 stored escapes, in keyboard order.
    const std::vector<std::string>& dataSource() const { return m_dataSource; }
    // One entry per escape, in the same order.
    const std::vector<PLEmoji>& allEmojis() const { return m_allEmojis; }

private:
    PLStickerDataManager();
    void initEmojis();

    std::vector<std::string> m_dataSource;
    std::vector<PLEmoji> m_allEmojis;
};

} // namespace vorel
