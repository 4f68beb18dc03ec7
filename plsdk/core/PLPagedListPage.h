// PLPagedListPage: one page of a paged list as the platform's list endpoints
// reply with it, in one of three shapes:
// - Flat: the rows ("lists"), the page returned ("now_page") and the number
//   of pages ("total_page") at the top of the reply; no status.
// - Wrapped: the same three inside "c", with the status "a" (1 on success)
//   and the message "b" beside it; every page's status counts, and a refused
//   page ends its load as a failure does.
// - StatusAndRows: the rows are "c" itself, the page numbers "nowpage" and
//   "allnum" stand at the top; only the first page's status counts, and a
//   refused first page leaves its load open.
// A status is read by its integer value (1 and "1" alike); the message is
// "b" as a text (numbers too).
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
#include <vector>

namespace vorel {

enum class PagedListReply { Flat, Wrapped, StatusAndRows };

struct PLPagedListPage {
    // False for a page whose status counts and is not 1.
    bool accepted { true };
    // The reply's "b" when its shape has a status.
    std::optional<std::string> message;
    // The "lists" array; null when there is none.
    const JsonValue* lists { nullptr };
    int32_t nowPage { 0 };
    int32_t totalPage { 0 };

    // The page of `reply`, which must outlive it (lists points into it);
    // `firstPage`: the reply to a first-page request.
    static PLPagedListPage read(const JsonValue& reply, PagedListReply variant, bool firstPage = true);
    // Appends a copy of each row to `rows`.
    void appendRowsTo(std::vector<JsonDocument>& rows) const;
    // Takes the page into a list: a first page replaces the rows and sets the
    // number of pages, a next page adds to the rows; both set the page number.
    void applyTo(std::vector<JsonDocument>& rows, int32_t& page, int32_t& totalPage, bool firstPage) const;
    // Whether a refused page of that shape ends its load (as a failure does).
    static bool refusalEndsLoad(PagedListReply variant);
    // `value` as a 32-bit integer, as described above.
    static int32_t integerOf(const JsonValue* value);
};

} // namespace vorel
