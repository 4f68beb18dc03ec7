// executeDisplayListCommands: runs one flushed batch of the display-list
// command buffer, the only way scripts change native nodes, filters and
// bitmap data. Every id, count and string in the buffer is script input: ids
// that do not resolve skip their command, and counts or strings that would run
// past the batch stop it. Main thread only.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class DisplayListHolder;

// Runs the commands in `words` (little-endian 32-bit words: word 1 is the used
// length, counting the two header words; commands start at word 2). Unknown
// command ids log "undefined cmd id" and drop the rest of the batch.
void executeDisplayListCommands(DisplayListHolder& holder, std::span<const uint32_t> words);
// The same on the bytes of the script's buffer; whole words only, and bytes
// that do not start on a word boundary are copied first.
void executeDisplayListCommands(DisplayListHolder& holder, const void* bytes, uint64_t byteLength);

} // namespace vorel
