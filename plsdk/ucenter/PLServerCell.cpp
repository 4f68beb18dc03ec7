/*
 * Fills a server row's labels from one JSON row and recolours its point picture. The connection
 * table wires the outlets, after which awakeFromNib() tints the picture; setDic() keeps a copy of
 * the row and writes the labels from that copy. An outlet left null is skipped.
 */
#include "plsdk/ucenter/PLServerCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/UIColorExtension.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// `image` drawn in `color` only: its shape (the alpha) kept, as a template
// image is drawn in its view's tint.
std::shared_ptr<const UIImage> tinted(const UIImage& image, UIColor color)
{
    // Works on a copy of the pixels, four bytes each with alpha last, so the source image stays as
    // it was.
    std::vector<uint8_t> pixels = image.pixels();
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    const auto channel = [](float value) { return uint8_t(std::clamp(value, 0.f, 1.f) * 255 + 0.5f); };
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        pixels[i] = channel(color.red);
        pixels[i + 1] = channel(color.green);
        pixels[i + 2] = channel(color.blue);
        pixels[i + 3] = uint8_t(pixels[i + 3] * std::clamp(color.alpha, 0.f, 1.f) + 0.5f);
    }
    return std::make_shared<UIImage>(image.width(), image.height(), std::move(pixels), image.capInsets());
}

} // namespace

void PLServerCell::tintPointIcon()
{
    if (m_pointIcon && m_pointIcon->image())
        m_pointIcon->setImage(tinted(*m_pointIcon->image(), UIColorExtension::colorWithHexString("#6137E7")));
}

void PLServerCell::setDic(const JsonValue& row)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Copied with m_dic's own allocator, so the copied tree lives in the cell's document.
    m_dic.CopyFrom(row, m_dic.GetAllocator());
    const JsonValue& dic = m_dic;
    if (m_serverL)
        m_serverL->setText(replyTextOrEmpty(dic, "servername"));
    if (m_timeL)
        m_timeL->setText(replyTextOrEmpty(dic, "day") + " " + replyTextOrEmpty(dic, "hour"));
    if (m_statusL) {
        const bool open = replyFlag(dic, "status");
        m_statusL->setText(open ? openText : closedText);
        // Grey marks an open server; one still closed gets the same purple as the point picture.
        m_statusL->setBackgroundColor(
            open ? UIColor { 2 / 3.f, 2 / 3.f, 2 / 3.f, 1 } : UIColorExtension::colorWithHexString("#6137E7"));
    }
}

const UILayoutConnectionTable& PLServerCell::layoutConnections() const
{
    static const UILayoutConnections<PLServerCell> table { { { "serverL", &PLServerCell::m_serverL },
        { "timeL", &PLServerCell::m_timeL }, { "statusL", &PLServerCell::m_statusL },
        { "pointIcon", &PLServerCell::m_pointIcon } } };
    return table;
}

void PLServerCell::awakeFromNib()
{
    tintPointIcon();
}

} // namespace vorel
