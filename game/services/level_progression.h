#pragma once

namespace peel {

class Random;

// Which scene the stored progress leads to. Index 0 is the boot scene, the
// levels follow up to sceneCount - 1.
struct LevelProgression {
    // The stored "level" while it is below the last index, else the last level;
    // never the boot scene itself. -1 when the list holds no level.
    static int bootIndex(int storedLevel, int sceneCount);
    // After a completed level: the next index while the stored "level" is
    // below the last one, else any index from 0 to sceneCount - 2 (the boot
    // scene then sends the player on to the last level).
    static int nextIndex(int storedLevel, int activeIndex, int sceneCount, Random& random);
    // A stored counter ("level", "levelnumber") after a completed level: one
    // more, held at the largest integer rather than wrapping to a negative.
    // Progress below the first level (a hand-edited or damaged file) counts
    // from the first, so it never replays level 1 until it has climbed back.
    static int advanced(int stored);
    // The stored "levelnumber" as shown to the player: at least 1.
    static int shownNumber(int stored);
};

} // namespace peel
