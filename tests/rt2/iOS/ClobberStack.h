// For tests that count what the collector frees: the collector scans the
// stack conservatively, so a stale pointer left there by earlier calls may
// keep a dropped object for one more collection. Overwriting the stack below
// the caller first removes them.
#pragma once

namespace vorel::test {

__attribute__((noinline)) inline void clobberStack()
{
    volatile char junk[16384];
    for (char& c : const_cast<char(&)[16384]>(junk))
        c = 0;
}

} // namespace vorel::test
