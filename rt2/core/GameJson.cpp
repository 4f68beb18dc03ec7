// "game.json" is small and read once per boot, so the text is parsed into its
// own document rather than in place over the file bytes.
#include "rt2/core/GameJson.h"

#include "rt2/base/DataBuffer.h"
#include "rt2/base/MainThread.h"
#include "rt2/resources/FileUtils.h"

#include <string_view>

namespace vorel {

void GameJson::load()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_loaded || m_failed)
        return;
    DataBuffer bytes = FileUtils::getInstance().getFileData("game.json", true);
    if (bytes.isNull()) {
        m_failed = true;
        return;
    }
    std::optional<JsonDocument> document
        = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.getBytes()), size_t(bytes.getSize())));
    if (!document) {
        m_failed = true;
        return;
    }
    m_document = std::move(*document);
    m_loaded = true;
}

std::optional<std::string> GameJson::getString(const char* key)
{
    VOREL_ASSERT_MAIN_THREAD();
    load();
    if (m_failed || !m_document.IsObject())
        return std::nullopt;
    auto found = m_document.FindMember(key);
    if (found == m_document.MemberEnd() || !found->value.IsString())
        return std::nullopt;
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

} // namespace vorel
