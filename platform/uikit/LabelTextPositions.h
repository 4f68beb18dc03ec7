// LabelTextPositions: where places in a label's text stand as the label draws
// them (UILabel::drawContent): the caret at a byte offset of the label's
// text, the rectangles a range covers, and the place nearest a point. Text
// editing draws its caret and selection and places taps with them.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vorel {

class UILabel;

// The caret before byte `offset` of the label's text (at the text's end when
// beyond it), one line high and no wide, in the label's bounds.
CGRect caretRectInLabel(const UILabel& label, size_t offset);
// What bytes [start, end) of the label's text cover, one rectangle a line.
std::vector<CGRect> rangeRectsInLabel(const UILabel& label, size_t start, size_t end);
// Of `offsets` (ascending byte offsets of the label's text, not empty), the
// one whose caret stands nearest `point`: on the line at the point's height
// (the first or last line above or below the text), nearest along it.
size_t closestOffsetInLabel(const UILabel& label, CGPoint point, std::span<const size_t> offsets);

} // namespace vorel
