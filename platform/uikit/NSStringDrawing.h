// Measuring plain text as a string draws itself, outside any label.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIFont.h"

#include <string_view>

namespace vorel {

// The bounding box of `text` in `font` laid out from the line-fragment
// origin within `size`: wrapped at size.width (0: only at line breaks) and
// cut at size.height (0: not cut). Its origin is (0, 0). Empty without fonts.
CGRect boundingRectWithSize(std::string_view text, CGSize size, const UIFont& font);

} // namespace vorel
