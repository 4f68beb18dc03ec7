#include "plsdk/ucenter/PLActivityCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// The tag's text is white on the tag's colour; a tag without a valid colour
// is clear over the white card, where white text would vanish.
constexpr UIColor tagTextOnColour { 1, 1, 1, 1 };
constexpr const char* tagTextOnCard = "#666666";
// The nib's tag: its narrowest width, the room either side of its text, and
// the gap to the title.
constexpr float tagMinimumWidth = 40;
constexpr float tagPadding = 2;
constexpr float tagGap = 8;

} // namespace

void PLActivityCell::setDic(const JsonValue& row)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dic.CopyFrom(row, m_dic.GetAllocator());
    const JsonValue& dic = m_dic;
    if (m_tagL) {
        m_tagL->setText(replyTextOrEmpty(dic, "flag"));
        const UIColor tagColour = UIColorExtension::colorWithHexString(replyTextOrEmpty(dic, "flag_color"));
        m_tagL->setBackgroundColor(tagColour);
        m_tagL->setTextColor(
            tagColour.alpha > 0 ? tagTextOnColour : UIColorExtension::colorWithHexString(tagTextOnCard));
        fitTag();
    }
    if (m_nameL)
        m_nameL->setText(replyTextOrEmpty(dic, "post_title"));
    if (m_timeL)
        m_timeL->setText("发布时间：" + replyTextOrEmpty(dic, "post_date"));
    if (m_picView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_picView, replyTextOrEmpty(dic, "pic1"), "");
}

void PLActivityCell::fitTag()
{
    // The nib's tag holds three characters; a longer tag widens to its text
    // and the title starts after it, keeping its right edge.
    const CGRect tag = m_tagL->frame();
    const float width = std::max(tagMinimumWidth, m_tagL->sizeThatFits({}).width + 2 * tagPadding);
    m_tagL->setFrame({ tag.x, tag.y, width, tag.height });
    if (!m_nameL)
        return;
    const CGRect name = m_nameL->frame();
    const float left = tag.x + width + tagGap;
    m_nameL->setFrame({ left, name.y, std::max(0.f, name.x + name.width - left), name.height });
}

void PLActivityCell::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::layoutSubviews();
    if (m_bgView)
        UIViewExtension::setShadowWithRadius(*m_bgView, 10);
}

const UILayoutConnectionTable& PLActivityCell::layoutConnections() const
{
    static const UILayoutConnections<PLActivityCell> table { { { "bgView", &PLActivityCell::m_bgView },
        { "nameL", &PLActivityCell::m_nameL }, { "tagL", &PLActivityCell::m_tagL },
        { "timeL", &PLActivityCell::m_timeL }, { "picView", &PLActivityCell::m_picView } } };
    return table;
}

} // namespace vorel
