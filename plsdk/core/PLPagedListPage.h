// PLPagedListPage: one page of a paged list as the platform's list endpoints
// reply with it: the rows ("lists"), the page returned ("now_page") and the
// number of pages ("total_page"), either at the top of the reply (Flat) or
// inside "c" of a wrapped reply whose status "a" is 1 on success and whose
// "b" is the message (Wrapped).
//
// Numbers are read as 32-bit integers from numbers or from texts (leading
// digits with an optional sign, as the platform's clients read them), held
// to the 32-bit range; anything else, or a missing field, reads 0. A "lists"
// that is not an array gives no rows.
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

enum class PagedListReply { Flat, Wrapped };

struct PLPagedListPage {
    // False for a wrapped reply whose status is not 1.
    bool accepted { true };
    // The wrapped reply's "b" when it is a text.
    std::optional<std::string> message;
    // The "lists" array; null when there is none.
    const JsonValue* lists { nullptr };
    int32_t nowPage { 0 };
    int32_t totalPage { 0 };

    // The page of `reply`, which must outlive it (lists points into it).
    static PLPagedListPage read(const JsonValue& reply, PagedListReply variant);
    // `value` as a 32-bit integer, as described above.
    static int32_t integerOf(const JsonValue* value);
};

} // namespace vorel
