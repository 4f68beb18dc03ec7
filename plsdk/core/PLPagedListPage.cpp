/*
 * Turns one reply of a paged list into a page and merges it into the caller's rows. A table entry
 * for each reply shape names the fields and says when the status counts, so read() follows one
 * path for all of them. Rows stay inside the reply until applyTo() or appendRowsTo() copies them.
 */
#include "plsdk/core/PLPagedListPage.h"

#include "plsdk/core/PLReplyFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace vorel {

namespace {

constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

struct ReplyShape {
    // Whether the status "a" counts on the first page, and on the next ones.
    bool firstPageStatus;
    bool nextPageStatus;
    bool refusalEndsLoad;
    // Where the page's fields stand: null for the top of the reply.
    const char* fields;
    const char* rows;
    const char* nowPage;
    const char* totalPage;
};

// By PagedListReply.
constexpr ReplyShape shapes[] = {
    { false, false, true, nullptr, "lists", "now_page", "total_page" },
    { true, true, true, "c", "lists", "now_page", "total_page" },
    { true, false, false, nullptr, "c", "nowpage", "allnum" },
};

const ReplyShape& shapeOf(PagedListReply variant)
{
    // The enum value is the index, without a range test, so the table must keep the enum's order
    // and gain an entry with each new value.
    return shapes[size_t(variant)];
}

const JsonValue* member(const JsonValue& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Leading blanks, an optional sign and the digits after it; held to the 32-bit range.
int32_t integerOfText(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // Stopping here keeps long digit strings from overflowing 64 bits. The limit is one past
        // int32Max because -2147483648 needs 2147483648 before its sign; "99999999999" stops after
        // ten digits and is clamped to 2147483647.
        if (value > int32Max + 1)
            break;
    }
    value = negative ? -value : value;
    return int32_t(std::clamp(value, int32Min, int32Max));
}

} // namespace

int32_t PLPagedListPage::integerOf(const JsonValue* value)
{
    if (!value)
        return 0;
    if (value->IsInt64())
        return int32_t(std::clamp(value->GetInt64(), int32Min, int32Max));
    // Values that fit in int64 were taken above, so what is left is far beyond the 32-bit maximum.
    if (value->IsUint64())
        return int32_t(int32Max);
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        if (!std::isfinite(number))
            return 0;
        // Clamped while still a double, since converting an out-of-range double to int32_t is
        // undefined. Fractions drop toward zero: 2.9 gives 2 and -2.9 gives -2.
        return int32_t(std::clamp(std::trunc(number), double(int32Min), double(int32Max)));
    }
    if (value->IsString())
        return integerOfText(std::string(value->GetString(), value->GetStringLength()));
    return 0;
}

PLPagedListPage PLPagedListPage::read(const JsonValue& reply, PagedListReply variant, bool firstPage)
{
    const ReplyShape& shape = shapeOf(variant);
    PLPagedListPage page;
    // The first-page flag also stands for having a status at all, so a next page of StatusAndRows
    // still gets its message but stays accepted whatever "a" holds.
    if (shape.firstPageStatus) {
        page.message = replyText(reply, "b");
        if (firstPage ? shape.firstPageStatus : shape.nextPageStatus)
            page.accepted = replyStatusIs(reply, "a", 1);
    }
    const JsonValue* fields = shape.fields ? member(reply, shape.fields) : &reply;
    // A Wrapped reply without "c" keeps the status and message just read, with no rows and both
    // page numbers 0.
    if (!fields)
        return page;
    if (const JsonValue* lists = member(*fields, shape.rows); lists && lists->IsArray())
        page.lists = lists;
    page.nowPage = integerOf(member(*fields, shape.nowPage));
    page.totalPage = integerOf(member(*fields, shape.totalPage));
    return page;
}

void PLPagedListPage::appendRowsTo(std::vector<JsonDocument>& rows) const
{
    if (!lists)
        return;
    for (const JsonValue& row : lists->GetArray()) {
        JsonDocument copy;
        // Each copy lives in its own document's allocator, so the rows remain valid after the
        // reply is gone.
        copy.CopyFrom(row, copy.GetAllocator());
        rows.push_back(std::move(copy));
    }
}

void PLPagedListPage::applyTo(std::vector<JsonDocument>& rows, int32_t& page, int32_t& totalPage, bool firstPage) const
{
    // A first page without rows still empties the list. The accepted flag is not consulted here,
    // so that decision stays with the caller.
    if (firstPage) {
        rows.clear();
        totalPage = this->totalPage;
    }
    appendRowsTo(rows);
    page = nowPage;
}

bool PLPagedListPage::refusalEndsLoad(PagedListReply variant)
{
    return shapeOf(variant).refusalEndsLoad;
}

} // namespace vorel
