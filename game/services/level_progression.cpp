/*
 * Pure arithmetic on stored counters and scene indices; the settings and scene loads are left to
 * the callers.
 */
#include "game/services/level_progression.h"

#include <limits>

#include "engine/core/random.h"

namespace peel {

int LevelProgression::bootIndex(int storedLevel, int sceneCount) {
    int last = sceneCount - 1;
    if (last < 1) return -1;
    // A stored level below 1 would send the boot scene back to itself forever.
    if (storedLevel < 1) return 1;
    // With 5 scenes the last index is 4: a stored 3 gives 3, a stored 9 gives 4.
    return storedLevel < last ? storedLevel : last;
}

int LevelProgression::advanced(int stored) {
    // Raised to 1 before counting, so a stored -7 becomes 2.
    stored = shownNumber(stored);
    return stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
}

int LevelProgression::shownNumber(int stored) {
    return stored < 1 ? 1 : stored;
}

int LevelProgression::nextIndex(int storedLevel, int activeIndex, int sceneCount, Random& random) {
    int last = sceneCount - 1;
    if (storedLevel < last) return activeIndex + 1;
    // The upper bound is left out: 5 scenes give 0 to 3.
    return random.range(0, sceneCount - 1);
}

} // namespace peel
