#include "platform/uikit/UIImage.h"

#include "rt2/base/Log.h"

#include <stb_image.h>

namespace vorel {

std::shared_ptr<const UIImage> UIImage::imageNamed(const std::string& name, const std::filesystem::path& bundle)
{
    const auto path = bundle / (name + ".png");
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!decoded) {
        log(LogLevel::Warning, "UIImage: no image \"%s\" in %s: %s", name.c_str(), bundle.c_str(),
            stbi_failure_reason());
        return nullptr;
    }
    std::vector<uint8_t> pixels(decoded, decoded + size_t(width) * size_t(height) * 4);
    stbi_image_free(decoded);
    return std::make_shared<const UIImage>(width, height, std::move(pixels));
}

} // namespace vorel
