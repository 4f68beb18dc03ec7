// DisplayListCommandTable: every command of the display-list command buffer
// in one table: its id, its name, its operands in word order and what the
// executor runs for it. The executor takes each command's length from the
// shape; the script-side writer's table (webgame/DisplayListCommands.js) is
// checked against the same rows.
//
// An operand shape is a string of one letter per operand word; a decimal
// count before a letter repeats it ("o6f" is the target, then 6 floats):
//   o  the id of the node, filter or bitmap data the command acts on; first
//   n  the id of another node (-1: none)
//   m  the id of a bitmap data
//   i  i32
//   u  u32 (colours, filter ids, payload words)
//   f  f32
//   t  flag that counts as true only when it is exactly 1
//   c  the count of the tail's items; negative counts stop the batch
//   ?  the next operand is there unless the one before it is -1; last but one
//   s  a NUL-terminated UTF-8 string padded to whole words; only after every
//      fixed operand
//   *  what follows is the shape of one tail item, repeated `c` times; a tail
//      of "d" is a run of f64 values that starts on an even word of the
//      buffer, after a zero pad word when it would not
// A command's fixed length is 1 (its id word) plus the operand words before
// any '?', string or tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorel {

class DisplayListOperands;

struct DisplayListCommand {
    using Handler = void (*)(const DisplayListOperands&);

    // What a shape says, worked out once when the row is made.
    struct Layout {
        // The id word and the fixed operands; 0 for a malformed shape.
        uint8_t fixedWords { 1 };
        // The word holding the tail's count (0: no tail).
        uint8_t countWord { 0 };
        // The words of one tail item.
        uint8_t itemWords { 0 };
        // The tail is f64 values aligned on even buffer words.
        bool doubleTail { false };
        // The word whose value -1 leaves out the optional operand (0: none).
        uint8_t optionalAfter { 0 };
        // NUL-terminated strings after the fixed operands.
        uint8_t strings { 0 };
    };

    static constexpr Layout layoutOf(const char* shape)
    {
        Layout layout;
        const Layout malformed { 0, 0, 0, false, 0, 0 };
        size_t repeat = 0;
        bool tail = false;
        for (const char* c = shape; *c; ++c) {
            if (*c >= '0' && *c <= '9') {
                repeat = repeat * 10 + size_t(*c - '0');
                continue;
            }
            const size_t words = repeat ? repeat : 1;
            repeat = 0;
            if (tail) {
                if (*c == 'd') {
                    if (layout.itemWords || c[1] || words != 1)
                        return malformed;
                    layout.doubleTail = true;
                    layout.itemWords = 2;
                } else if (*c == 'u' || *c == 'i' || *c == 'f') {
                    layout.itemWords = uint8_t(layout.itemWords + words);
                } else {
                    return malformed;
                }
                continue;
            }
            if (layout.strings && *c != 's')
                return malformed;
            switch (*c) {
            case 'o':
                if (c != shape)
                    return malformed;
                layout.fixedWords = uint8_t(layout.fixedWords + 1);
                break;
            case 'n':
            case 'm':
            case 'i':
            case 'u':
            case 'f':
            case 't':
                layout.fixedWords = uint8_t(layout.fixedWords + words);
                break;
            case 'c':
                if (layout.countWord || words != 1)
                    return malformed;
                layout.countWord = layout.fixedWords;
                layout.fixedWords = uint8_t(layout.fixedWords + 1);
                break;
            case '?':
                // One optional operand, the last one, after an operand
                // other than the target.
                if (layout.fixedWords < 3 || c[1] == '\0' || c[2] != '\0' || layout.countWord)
                    return malformed;
                layout.optionalAfter = uint8_t(layout.fixedWords - 1);
                return layout;
            case 's':
                if (layout.countWord)
                    return malformed;
                layout.strings = uint8_t(layout.strings + words);
                break;
            case '*':
                if (!layout.countWord || c[1] == '\0')
                    return malformed;
                tail = true;
                break;
            default:
                return malformed;
            }
        }
        if (repeat || (tail && !layout.itemWords) || (layout.countWord && !tail) || shape[0] != 'o')
            return malformed;
        return layout;
    }

    constexpr DisplayListCommand(int32_t id, const char* name, const char* shape, Handler run)
        : id(id)
        , name(name)
        , shape(shape)
        , run(run)
        , layout(layoutOf(shape))
    {
    }

    int32_t id;
    const char* name;
    const char* shape;
    Handler run;
    Layout layout;
};

// Every known command, in id order. The rows live for the program.
std::span<const DisplayListCommand> displayListCommands();

// The row of `id`, or null for an unknown command.
const DisplayListCommand* findDisplayListCommand(int32_t id);

} // namespace vorel
