#include "platform/adsupport/ASIdentifierManager.h"

#include "platform/foundation/AtomicFile.h"
#include "rt2/base/Log.h"

#include <fstream>
#include <random>

namespace vorel {

namespace {

bool isUuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// A version 4, variant 1 UUID.
std::string makeUuid()
{
    std::random_device random;
    uint8_t bytes[16];
    for (size_t i = 0; i < 16; i += 4) {
        const uint32_t word = random();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = uint8_t(word >> (8 * j));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

ASIdentifierManager::ASIdentifierManager(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::string ASIdentifierManager::advertisingIdentifier()
{
    std::lock_guard guard(m_lock);
    if (!m_identifier.empty())
        return m_identifier;
    const std::filesystem::path file = m_folder / "advertisingIdentifier";
    std::ifstream in(file);
    std::string stored;
    std::getline(in, stored);
    if (isUuidText(stored)) {
        m_identifier = stored;
        return m_identifier;
    }
    m_identifier = makeUuid();
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    Status written = error ? Status::ioError(error.message()) : writeFileAtomically(file, m_identifier, 0600);
    if (!written.ok())
        log(LogLevel::Error, "Advertising identifier not kept: %s", written.toString().c_str());
    return m_identifier;
}

} // namespace vorel
