#pragma once
#include <string>

namespace peel {

class SettingsStore;

// The best stars earned on each level, kept in the settings under "stars"
// followed by the level's build index ("stars3"): 0 (never won) to 3. A
// worse run later never lowers them.
struct LevelStars {
    // Levels whose stars two writers (two tabs) join by the best of both.
    static constexpr int MaxLevels = 100;

    static std::string key(int level);
    // The best stars stored for the level, 0 to 3 (an edited file's other values are read as the nearest).
    static int best(const SettingsStore& store, int level);
    // Keeps these stars when they beat the stored best; the best now.
    static int keep(SettingsStore& store, int level, int stars);
};

} // namespace peel
