// The three reply shapes of the paged lists, case by case: where the rows and
// the page numbers stand, which page's status counts and how it reads (by its
// integer value, as every other SDK reply).
#include "plsdk/core/PLPagedListPage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorel::test {
namespace {

// One row of the table: variant, firstPage and reply go into PLPagedListPage::read, the fields
// after them are what must come back, and what names the row when a check fails. The rows are
// filled by position, so a new field belongs at the end or every row has to change.
struct Case {
    const char* what;
    PagedListReply variant;
    bool firstPage;
    const char* reply;
    bool accepted;
    // Counted whether or not the page is accepted: a refused reply with one entry still expects 1.
    size_t rows; // rows read; 0 also when there is no "lists"
    // 0 when the reply carries no such number; a number sent as text, such as "3", reads like 3.
    int32_t nowPage;
    int32_t totalPage;
    // No value when the reply has no "b"; a numeric "b" comes back as text, so 9 is expected as
    // "9".
    std::optional<std::string> message;
};

const Case cases[] = {
    { "flat: no status", PagedListReply::Flat, true, R"({"a":0,"lists":[{},{}],"now_page":2,"total_page":"3"})", true,
        2, 2, 3, std::nullopt },
    { "wrapped: fields in c", PagedListReply::Wrapped, true,
        R"({"a":"1","b":"ok","c":{"lists":[{}],"now_page":1,"total_page":4}})", true, 1, 1, 4, "ok" },
    { "wrapped: a refused next page", PagedListReply::Wrapped, false, R"({"a":0,"b":9,"c":{"lists":[{}]}})", false, 1,
        0, 0, "9" },
    { "wrapped: a status with text after the digit is refused", PagedListReply::Wrapped, true,
        R"({"a":"1x","c":{"lists":[{}]}})", false, 1, 0, 0, std::nullopt },
    { "wrapped: a status that is no integer is refused", PagedListReply::Wrapped, true, R"({"a":1.5,"c":{"lists":[]}})",
        false, 0, 0, 0, std::nullopt },
    { "wrapped: blanks around the status", PagedListReply::Wrapped, true, R"({"a":" 1 ","c":{"lists":[]}})", true, 0, 0,
        0, std::nullopt },
    { "wrapped: no c", PagedListReply::Wrapped, true, R"({"a":1})", true, 0, 0, 0, std::nullopt },
    { "status and rows: rows are c", PagedListReply::StatusAndRows, true,
        R"({"a":1,"c":[{},{},{}],"nowpage":"1","allnum":2,"lists":[{}]})", true, 3, 1, 2, std::nullopt },
    { "status and rows: a refused first page", PagedListReply::StatusAndRows, true,
        R"({"a":0,"b":"请重新登录","c":[{}]})", false, 1, 0, 0, "请重新登录" },
    { "status and rows: a next page's status does not count", PagedListReply::StatusAndRows, false,
        R"({"a":0,"c":[{}],"nowpage":2})", true, 1, 2, 0, std::nullopt },
    { "status and rows: c that is no array", PagedListReply::StatusAndRows, true, R"({"a":1,"c":{"id":1}})", true, 0, 0,
        0, std::nullopt },
};

TEST(PLPagedListPageTest, EachShapeReadsItsRowsPagesAndStatus)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = parseJson(c.reply);
        // A reply that does not parse ends the whole test here, so the cases after it do not run.
        ASSERT_TRUE(reply);
        const PLPagedListPage page = PLPagedListPage::read(*reply, c.variant, c.firstPage);
        EXPECT_EQ(c.accepted, page.accepted);
        // Fresh for each case, because appendRowsTo adds to what the vector already holds and the
        // count would otherwise include earlier cases.
        std::vector<JsonDocument> rows;
        page.appendRowsTo(rows);
        EXPECT_EQ(c.rows, rows.size());
        EXPECT_EQ(c.nowPage, page.nowPage);
        EXPECT_EQ(c.totalPage, page.totalPage);
        EXPECT_EQ(c.message, page.message);
    }
}

} // namespace
} // namespace vorel::test
