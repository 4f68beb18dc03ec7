// The package boot. "game.json" is read only when something asks for it and is
// dropped when the boot ends; a package that cannot be mounted stops the boot
// before it is read.
#include "rt2/core/GameBoot.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/GameJson.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/resources/FileUtils.h"

#include <optional>

namespace vorel {

namespace {

// The status-bar orientation codes: 1 portrait, 3 landscape right, 4 landscape left.
std::optional<int32_t> orientationNamed(const std::string& name)
{
    if (name == "portrait")
        return 1;
    if (name == "landscape" || name == "landscapeRight")
        return 3;
    if (name == "landscapeLeft")
        return 4;
    return std::nullopt;
}

} // namespace

void bootGamePackage(RuntimeServices& services)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string path = RuntimeOptions::get("Entry", "");
    if (!RuntimeOptions::has("Entry") || !FileUtils::getInstance().mountPackage(path)) {
        log(LogLevel::Error, "load package(%s) failed", path.c_str());
        return;
    }

    GameJson gameJson;
    if (RuntimeOptions::getInt("defaultOrientation", 0) != 1) {
        if (std::optional<std::string> name = gameJson.getString("deviceOrientation")) {
            if (std::optional<int32_t> orientation = orientationNamed(*name))
                services.setStatusBarOrientation(*orientation);
        }
    }

    if (RuntimeOptions::has("wx.packHost")) {
        std::string packHost = RuntimeOptions::get("wx.packHost");
        if (std::optional<std::string> subpackages = gameJson.getString("subpackagesurl"))
            replaceAll(packHost, "{{JSON_SUBPACK_URL}}", *subpackages);
        if (RuntimeOptions::has("wx.gameId"))
            replaceAll(packHost, "{{GAME_ID}}", RuntimeOptions::get("wx.gameId"));
        RuntimeOptions::set("wx.packHost", packHost);
    }
}

size_t replaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (pattern.empty())
        return 0;
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
        ++count;
    }
    return count;
}

} // namespace vorel
