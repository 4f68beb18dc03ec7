/*
 * Turns reply rows into shared review models and keeps a list of them in step with the loaded
 * rows. After a next page followRows builds models only for the added rows, so earlier ones stay
 * the same objects, along with their like state and cached header height.
 */
#include "plsdk/ucenter/PLPingModel.h"

#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIScreen.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/ucenter/PLModelMapper.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<PLPingModel> PLPingModel::fromDictionary(const JsonValue& row)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto model = std::make_shared<PLPingModel>();
    mapDictionaryToModel(row,
        { { "id", &model->Id }, { "full_name", &model->full_name }, { "avatar", &model->avatar },
            { "createtime", &model->createtime }, { "content", &model->content }, { "good", &model->good },
            { "isgood", &model->isgood }, { "level", &model->level }, { "goldcoin", &model->goldcoin },
            { "vippic", &model->vippic }, { "number_reply", &model->number_reply }, { "plpic", &model->plpic } });
    if (row.IsObject()) {
        // Copied deeply into the model's own allocator, so the picture's data outlives the row's
        // document.
        if (auto found = row.FindMember("paypic"); found != row.MemberEnd() && found->value.IsObject())
            model->paypic.CopyFrom(found->value, model->paypic.GetAllocator());
    }
    return model;
}

void PLPingModel::followRows(
    std::vector<std::shared_ptr<PLPingModel>>& models, const std::vector<JsonDocument>& rows, bool restart)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (restart)
        models.clear();
    // Model and row indexes match: with 20 models and 40 rows, this adds rows 20 to 39.
    for (size_t row = models.size(); row < rows.size(); ++row)
        models.push_back(fromDictionary(rows[row]));
}

std::string PLPingModel::paypicUrl() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return paypic.IsObject() ? replyTextOrEmpty(paypic, "pic") : std::string();
}

float PLPingModel::headH()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Zero means not computed yet; headExtraHeight keeps a computed height above it.
    if (m_headH != 0)
        return m_headH;
    // The reviews stand in a phone-wide column of the screen.
    const double width = double(UIPageLayout::column(UIScreen::mainScreen().bounds()).width) - headTextMargin;
    // A 375-wide column leaves 343 for the text; a text 48 high gives 195.5.
    m_headH = float(getHeightWithTextWidthFont(content, width, headTextFontSize)) + headExtraHeight;
    return m_headH;
}

} // namespace vorel
