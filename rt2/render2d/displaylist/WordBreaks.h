// Where a text field's line may wrap inside a run of text.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace vorel {

// Replaces `breaks` with the byte positions in the UTF-8 `text` where a line
// may wrap: 0 first, then every position that begins or ends an ASCII word
// ([A-Za-z0-9_]) or holds ASCII white space, unless the byte there belongs to
// a closing mark that must not start a line (。，！、》…）)}”】.,!?]: or
// any byte of their UTF-8 forms), and last the text's length when it is not
// already there. Positions are increasing. Time is linear in the text and
// the stack use is constant, whatever the text's length.
void findWordBreaks(std::string_view text, std::deque<int32_t>& breaks);

} // namespace vorel
