// The process-wide face cache and font file map. The platform font manager is
// made before the caches, so that it outlives them: faces hold its FreeType
// faces and file records unregister from it when they go.
#include "rt2/render2d/FontFace.h"

#include "platform/coretext/CTFontManager.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/render2d/TextTexture.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"

#include <bit>
#include <cmath>
#include <unordered_map>

namespace vorel {

namespace {

// Members are destroyed in reverse order of declaration, so `faces` must stay declared after
// `files` for the order described below to hold.
struct FontCaches {
    FontCaches()
    {
        CTFontManager::shared();
        faces.max_load_factor(1.0f);
        files.max_load_factor(1.0f);
    }
    // Faces first: destroying them drops their references to the records.
    std::unordered_map<std::string, std::shared_ptr<FontFileRecord>> files;
    std::unordered_map<FontKey, std::shared_ptr<const FontFace>, FontKeyHash> faces;
};

FontCaches& fontCaches()
{
    // Built on the first call, which is also when the constructor brings up the font manager.
    static FontCaches caches;
    return caches;
}

// The disk path of a font file named by `family`, as faces and registration
// resolve it; empty when no such file exists.
std::string fontFilePath(const std::string& family)
{
    if (family.empty() || !FileUtils::getInstance().isFileExist(family))
        return {};
    // An absolute path is kept as it is; "fonts/a.ttf" becomes the resource path followed by
    // "/fonts/a.ttf".
    return family.front() == '/' ? family : getResourcePath() + "/" + family;
}

size_t hashFloat(float value)
{
    // 0 and -0 are equal keys.
    return std::hash<uint32_t>()(value == 0 ? 0u : std::bit_cast<uint32_t>(value));
}

} // namespace

FontFileRecord::FontFileRecord(std::string path, std::string postScriptName)
    : m_path(std::move(path))
    , m_postScriptName(std::move(postScriptName))
{
    VOREL_ASSERT_MAIN_THREAD();
}

std::shared_ptr<FontFileRecord> FontFileRecord::create(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<CTFontManager::RegisteredFont> registered = CTFontManager::shared().registerFontFile(path);
    // An empty result means the file could not be used as a font; a result whose `registered` is
    // false still yields a record.
    if (!registered)
        return nullptr;
    // The font is used from its file all the same.
    if (!registered->registered)
        vorel::log(LogLevel::Error, "Failed to load font: %s cannot be registered with the font manager", path.c_str());
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<FontFileRecord>(new FontFileRecord(path, registered->postScriptName));
}

FontFileRecord::~FontFileRecord()
{
    // This runs when the last holder lets go, so a face can keep its file registered after the
    // file map has dropped the record.
    CTFontManager::shared().unregisterFontFile(m_path);
}

size_t FontKeyHash::operator()(const FontKey& key) const
{
    size_t hash = hashFloat(key.size);
    hash = hash * 31 + hashFloat(key.strokeWidth);
    hash = hash * 31 + std::hash<std::string>()(key.family);
    // Bold counts 2 and italic 1, so the four style combinations add 0 to 3 and stay distinct.
    return hash * 31 + size_t(key.bold) * 2 + size_t(key.italic);
}

FontFace::FontFace(const FontKey& key)
    : m_size(key.size)
    , m_strokeWidth(key.strokeWidth)
    , m_bold(key.bold)
    , m_italic(key.italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFontManager& manager = CTFontManager::shared();
    // The file is tried first. If it gives no font, the same string is then looked up as a family
    // name.
    if (const std::string path = fontFilePath(key.family); !path.empty()) {
        m_file = loadFontFile(path);
        if (m_file)
            m_font = manager.createFontFromFile(path, m_size, m_bold, m_italic);
        // The record is dropped when no font came from it, so file() is set only on faces really
        // made from that file.
        if (!m_font)
            m_file = nullptr;
    }
    if (!m_font) {
        m_font = manager.createFont(key.family, m_size, m_bold, m_italic);
        if (m_font)
            m_familyName = m_font->familyName();
    }
    // Without a font, ascent and descent keep their initial 0 and height() is 0.
    if (m_font) {
        m_ascent = m_font->ascent();
        m_descent = m_font->descent();
    }
}

FontFace::~FontFace() = default;

std::shared_ptr<const FontFace> getFontFace(FontKey key)
{
    // NaN never equals itself, so such a key would never be found again and each call would add
    // another face.
    if (!std::isfinite(key.size))
        key.size = 0;
    if (!std::isfinite(key.strokeWidth))
        key.strokeWidth = 0;
    auto& faces = fontCaches().faces;
    if (auto found = faces.find(key); found != faces.end())
        return found->second;
    auto face = std::make_shared<const FontFace>(key);
    // The key is moved only after the face has been built from it. A face without a font is cached
    // too, so its lookup is not repeated.
    faces.emplace(std::move(key), face);
    return face;
}

std::shared_ptr<FontFileRecord> loadFontFile(const std::string& path)
{
    auto& files = fontCaches().files;
    if (auto found = files.find(path); found != files.end())
        return found->second;
    std::shared_ptr<FontFileRecord> record = FontFileRecord::create(path);
    // Failures are not remembered: the next call for the same path tries the file again.
    if (record)
        files.emplace(path, record);
    return record;
}

std::shared_ptr<FontFileRecord> findFontFileRecord(const std::string& path)
{
    auto& files = fontCaches().files;
    const auto found = files.find(path);
    return found == files.end() ? nullptr : found->second;
}

std::string registerFontFile(const std::string& path)
{
    // The map is keyed by the resolved path, the same one FontFace uses, so registering a font and
    // then drawing with it share one record.
    const std::string diskPath = fontFilePath(path);
    if (diskPath.empty())
        return {};
    const std::shared_ptr<FontFileRecord> record = loadFontFile(diskPath);
    return record ? record->postScriptName() : std::string();
}

std::string registerFontFile(const char* path)
{
    // Constructing a std::string from a null pointer is undefined, hence the test.
    return path ? registerFontFile(std::string(path)) : std::string();
}

void clearFontCaches()
{
    FontCaches& caches = fontCaches();
    // Faces go first to release their references to the records, so clearing the map last
    // unregisters each file that no face held elsewhere still uses.
    caches.faces.clear();
    releaseTextTextures();
    caches.files.clear();
}

} // namespace vorel
