// LabelTextPositions: where places in a label's text stand as the label draws
// them (UILabel::drawContent): the caret at a byte offset of the label's
// text, the rectangles a range covers, the place nearest a point and the ends
// of a caret's line. Text editing draws its caret and selection, places taps
// and moves the caret by lines with them. Where a line wraps, one offset is
// two carets, the end of the upper line and the start of the lower one: the
// affinity says which (as UIKit's selection affinity does).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstddef>
#include <vector>

namespace vorel {

class UILabel;

// Forward: the caret at a wrap stands at the start of the lower line;
// Backward: at the end of the upper one.
enum class UITextStorageDirection { Forward, Backward };

// A caret's place in the label's text: a byte offset, and its affinity.
struct LabelTextPosition {
    size_t offset { 0 };
    UITextStorageDirection affinity { UITextStorageDirection::Forward };
    friend bool operator==(const LabelTextPosition&, const LabelTextPosition&) = default;
};

// The caret before byte `offset` of the label's text (at the text's end when
// beyond it), one line high and no wide, in the label's bounds.
CGRect caretRectInLabel(
    const UILabel& label, size_t offset, UITextStorageDirection affinity = UITextStorageDirection::Forward);
// What bytes [start, end) of the label's text cover, one rectangle a line.
std::vector<CGRect> rangeRectsInLabel(const UILabel& label, size_t start, size_t end);
// The boundary between user-perceived characters of the label's text whose
// caret stands nearest `point`: on the line at the point's height (the first
// or last line above or below the text), nearest along it. At the end of a
// wrapped line it is that line's end (Backward).
LabelTextPosition closestPositionInLabel(const UILabel& label, CGPoint point);
// The start (`end` false) or the end of the line the caret at `position`
// stands on; the end of a wrapped line is that line's (Backward).
LabelTextPosition lineBoundaryInLabel(const UILabel& label, LabelTextPosition position, bool end);

} // namespace vorel
