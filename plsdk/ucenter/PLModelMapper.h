// How the user centre's reply rows become models: each field is filled from
// the row's key of the same name (or a renamed key, "id" for an id), from a
// number or a text alike. A field whose key is missing or of another type
// keeps its default and never stops the rest.
#pragma once

#include "plsdk/core/PLReplyFields.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorel {

struct PLModelField {
    const char* key;
    // A text (from a text or a number), a number (from a number or a text of
    // an integer) or a list of texts (from an array; other elements skipped).
    std::variant<std::string*, int64_t*, std::vector<std::string>*> target;
};

// Fills `fields` from `row` (an object; anything else fills nothing).
void mapDictionaryToModel(const JsonValue& row, std::initializer_list<PLModelField> fields);

} // namespace vorel
