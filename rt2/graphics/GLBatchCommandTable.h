// GLBatchCommandTable: every command of the GL batch command stream in one
// table: its id, its name, its operands in word order and what the executor
// runs for it. The executor takes its dispatch and every command's length from
// here, and the script-side writer is checked against the same rows.
//
// An operand shape is a string of one letter per operand word; a decimal
// count before a letter repeats it ("ub16f" is a u32, a bool, then 16 floats):
//   u  u32 (enums, counts, unsigned GL integers)
//   i  a GL integer that may be negative (the same bits, read signed)
//   f  f32
//   b  bool: only the lowest byte counts, nonzero is true
//   t  flag that counts as true only when it is exactly 1
//   o  the batch id of a BatchObject
//   m  the id of an Image in the runtime's image registry
//   s  a NUL-terminated UTF-8 string padded to whole words; always last
//   n  a count of the words that follow it (the 2D drawImage); always last
// A command's length is 1 (its id word) plus its operand words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorel {

class GLBatchOperands;

// What a command is run on.
enum class GLBatchTarget : uint8_t {
    WebGL, // the run's WebGL context
    Canvas2D, // the run's 2D context
    Selection, // the stream itself: it chooses the context of what follows
};

// Ids the executor and the writers name.
namespace GLBatchCommandId {
constexpr uint32_t selectContext = 4001;
constexpr uint32_t drawImage2D = 3027;
} // namespace GLBatchCommandId

struct GLBatchCommand {
    using Handler = void (*)(const GLBatchOperands&);

    // Words a shape gives before any string or counted tail; 0 for a shape
    // that is not well formed (the table's static checks reject those).
    static constexpr size_t fixedWordsOf(const char* shape)
    {
        size_t words = 1;
        size_t repeat = 0;
        for (const char* c = shape; *c; ++c) {
            if (*c >= '0' && *c <= '9') {
                repeat = repeat * 10 + size_t(*c - '0');
                continue;
            }
            const bool last = c[1] == '\0';
            switch (*c) {
            case 'u':
            case 'i':
            case 'f':
            case 'b':
            case 't':
            case 'o':
            case 'm':
                words += repeat ? repeat : 1;
                break;
            case 's':
                if (!last || repeat)
                    return 0;
                break;
            case 'n':
                if (!last || repeat)
                    return 0;
                words += 1;
                break;
            default:
                return 0;
            }
            repeat = 0;
        }
        return repeat ? 0 : words;
    }
    static constexpr char lastLetterOf(const char* shape)
    {
        char last = '\0';
        for (const char* c = shape; *c; ++c)
            last = *c;
        return last;
    }

    constexpr GLBatchCommand(uint32_t id, const char* name, const char* shape, GLBatchTarget target, Handler run)
        : id(id)
        , name(name)
        , shape(shape)
        , target(target)
        , run(run)
        , fixedWords(uint8_t(fixedWordsOf(shape)))
        , hasString(lastLetterOf(shape) == 's')
        , hasCountedTail(lastLetterOf(shape) == 'n')
    {
    }

    uint32_t id;
    const char* name;
    const char* shape;
    GLBatchTarget target;
    // Null: the command is stepped over (a command with nothing to run).
    Handler run;
    // The id word and the operands before a string; with a counted tail, the
    // id and the count.
    uint8_t fixedWords;
    // A string follows the fixed words.
    bool hasString;
    // The last fixed word counts the words that follow it.
    bool hasCountedTail;
};

// Every known command, in id order. The rows live for the program.
std::span<const GLBatchCommand> glBatchCommands();

// The row of `id`, or null for an unknown command.
const GLBatchCommand* findGLBatchCommand(uint32_t id);

} // namespace vorel
