// PLPingModel: one game review (or one reply to it), made from a reply row.
// The review page's row, the reply page's header and the like's completion
// share one model, so a like shows wherever the review is drawn next.
// REQUIRES: main thread only (headH lays text out).
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

struct PLPingModel {
    // The reply page's header below the review's text.
    static constexpr float headExtraHeight = 147.5f;
    static constexpr float headTextFontSize = 13;
    static constexpr float headTextMargin = 32;

    int64_t Id { 0 };
    std::string full_name;
    std::string avatar;
    std::string createtime;
    std::string content;
    int64_t good { 0 };
    int64_t isgood { 0 };
    int64_t level { 0 };
    // Shown as it comes ("奖励%@金币").
    std::string goldcoin;
    std::string vippic;
    // The title picture's dictionary ("pic": its address); null when the row has none.
    JsonDocument paypic;
    int64_t number_reply { 0 };
    std::string plpic;
    // A like of this review is on its way to the server.
    bool likeInFlight { false };

    // A model of `row`; every field from the key of its name, `Id` from "id".
    static std::shared_ptr<PLPingModel> fromDictionary(const JsonValue& row);

    // Makes `models` follow `rows` after a page arrived: all anew after a
    // first page (`restart`), else the rows past the models' end.
    static void followRows(
        std::vector<std::shared_ptr<PLPingModel>>& models, const std::vector<JsonDocument>& rows, bool restart);

    // Whether the title picture has any entry.
    bool hasPaypic() const { return paypic.IsObject() && paypic.MemberCount() > 0; }
    // The title picture's address; "" when none.
    std::string paypicUrl() const;

    // The header's height on the reply page: the text at the screen's width
    // less the margins in font size 13, plus the rest of the header;
    // computed on the first call and kept.
    float headH();

private:
    float m_headH { 0 };
};

} // namespace vorel
