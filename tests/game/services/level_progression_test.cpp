/*
 * Checks the choice of scene indices alone, without an engine or scene files. Scene 0 is the boot
 * scene, so levels run from 1 to the scene count minus one.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "game/services/level_progression.h"

namespace peel {
namespace {

TEST(LevelProgression, BootClampsTheStoredLevel) {
    struct Case {
        int stored, scenes, expected;
    };
    // With 5 scenes, 7 is lowered to 4 and -3 raised to 1. A single scene leaves no level to boot,
    // hence -1.
    for (Case c : {Case{1, 5, 1}, Case{3, 5, 3}, Case{4, 5, 4}, Case{7, 5, 4}, Case{0, 5, 1}, Case{-3, 5, 1},
                   Case{1, 2, 1}, Case{1, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " of " << c.scenes);
        EXPECT_EQ(LevelProgression::bootIndex(c.stored, c.scenes), c.expected);
    }
}

TEST(LevelProgression, NextGoesOnOrPicksAnyButTheLastScene) {
    // A fixed seed, so the 200 draws below repeat from run to run.
    Random r(7);
    EXPECT_EQ(LevelProgression::nextIndex(3, 3, 5, r), 4);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(LevelProgression::nextIndex(4, 4, 5, r));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

} // namespace
} // namespace peel
