// What a list of the user centre shows while it has no rows: the empty-list
// picture over a grey line of text.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <string>

namespace vorel {

class RefreshFooter;

class PLEmptyListView final : public UIView {
public:
    PLEmptyListView(const std::string& identifier, const std::string& text);
    ~PLEmptyListView() override;
    PLEmptyListView(const PLEmptyListView&) = delete;
    PLEmptyListView& operator=(const PLEmptyListView&) = delete;

    // Stands in the middle of `table`'s box, or just below the table's
    // `footer` ("已全部加载完毕"; null: none) where the footer would lie over
    // it, as on a short screen. It must be in a view first.
    void placeIn(UITableView& table, const RefreshFooter* footer);

private:
    std::unique_ptr<UIImageView> m_picture;
    std::unique_ptr<UILabel> m_label;
};

} // namespace vorel
