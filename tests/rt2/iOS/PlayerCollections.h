// Collections for tests of what a page keeps and what it drops, in the real
// player: the hand-over pins go after 5 presented frames, each collection
// first finishes the engine's queued compilations (which hold the values
// their functions were entered with), and the collector scans the stack
// conservatively, so a stale pointer left there may keep a dropped object for
// one more collection.
#pragma once

#include "CollectGarbage.h"
#include "SteppedPlayer.h"

namespace vorel::test {

// Lets the hand-over pins go, then collects, a frame after each collection
// (where what releases after collection is torn down), until `done` holds,
// 10 rounds at most.
template <typename Done> void collectUntil(SteppedPlayer& player, Done&& done)
{
    for (int frame = 0; frame < 6; ++frame)
        player.frame();
    JSGlobalContextRef ctx = player.context().scriptEngine->globalContext();
    for (int round = 0; round < 10 && !done(); ++round) {
        collectGarbage(ctx);
        player.frame();
    }
}

} // namespace vorel::test
