// The command-buffer executor. Commands lie back to back with no length
// field, so each command's length follows from its row in the command table
// and its counts and strings; one that reaches past the batch's end stops the
// batch before anything of it is applied. Numbers are read in place; only
// strings and counted arrays are copied into the nodes.
#include "rt2/render2d/displaylist/DisplayListCommands.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/DisplayListCommandTable.h"
#include "rt2/render2d/displaylist/DisplayListOperands.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorel {

void executeDisplayListCommands(DisplayListHolder& holder, std::span<const uint32_t> words)
{
    const uint64_t end = words.size() < 2 ? 0 : std::min<uint64_t>(words[1], words.size());
    for (uint64_t position = 2; position < end;) {
        const int32_t id = int32_t(words[position]);
        const DisplayListCommand* row = findDisplayListCommand(id);
        if (!row) {
            log(LogLevel::Error, "undefined cmd id: %d \n", id);
            return;
        }
        const std::optional<DisplayListOperands> operands
            = DisplayListOperands::measure(*row, holder, words, position, end);
        if (!operands) {
            log(LogLevel::Error, "display list command %d at word %llu runs past the end of the batch", id,
                static_cast<unsigned long long>(position));
            return;
        }
        row->run(*operands);
        position += operands->length();
    }
}

void executeDisplayListCommands(DisplayListHolder& holder, const void* bytes, uint64_t byteLength)
{
    const size_t wordCount = size_t(byteLength / 4);
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t) == 0) {
        executeDisplayListCommands(holder, { static_cast<const uint32_t*>(bytes), wordCount });
        return;
    }
    std::vector<uint32_t> words(wordCount);
    std::memcpy(words.data(), bytes, wordCount * 4);
    executeDisplayListCommands(holder, words);
}

} // namespace vorel
