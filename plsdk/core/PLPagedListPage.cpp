#include "plsdk/core/PLPagedListPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace vorel {

namespace {

constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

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
    if (value->IsUint64())
        return int32_t(int32Max);
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        if (!std::isfinite(number))
            return 0;
        return int32_t(std::clamp(std::trunc(number), double(int32Min), double(int32Max)));
    }
    if (value->IsString())
        return integerOfText(std::string(value->GetString(), value->GetStringLength()));
    return 0;
}

PLPagedListPage PLPagedListPage::read(const JsonValue& reply, PagedListReply variant)
{
    PLPagedListPage page;
    const JsonValue* fields = &reply;
    if (variant == PagedListReply::Wrapped) {
        page.accepted = integerOf(member(reply, "a")) == 1;
        if (const JsonValue* message = member(reply, "b"); message && message->IsString())
            page.message = std::string(message->GetString(), message->GetStringLength());
        fields = member(reply, "c");
        if (!fields)
            return page;
    }
    if (const JsonValue* lists = member(*fields, "lists"); lists && lists->IsArray())
        page.lists = lists;
    page.nowPage = integerOf(member(*fields, "now_page"));
    page.totalPage = integerOf(member(*fields, "total_page"));
    return page;
}

} // namespace vorel
