// Layout files name scroll views and tables as classes, as the user centre's
// storyboard scenes may hold their lists.
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(LayoutClasses, ScrollViewsAndTablesComeFromLayoutFiles)
{
    TempDir dir;
    const auto file = dir.path() / "Scene.json";
    std::ofstream(file) << R"({ "views": [ { "class": "UIView", "frame": [0, 0, 375, 667], "subviews": [
        { "class": "UIScrollView", "id": "scroll", "frame": [0, 0, 375, 100] },
        { "class": "UITableView", "id": "table", "frame": [0, 100, 375, 567] } ] } ] })";
    auto layout = UILayout::loadNib(file, nullptr);
    ASSERT_TRUE(layout) << layout.status().message();
    UIView* root = (*layout)->lastTopLevelView();
    EXPECT_NE(nullptr, dynamic_cast<UIScrollView*>(root->findViewByIdentifier("scroll")));
    auto* table = dynamic_cast<UITableView*>(root->findViewByIdentifier("table"));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ((CGRect { 0, 100, 375, 567 }), table->frame());
}

} // namespace
} // namespace vorel::test
