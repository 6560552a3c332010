/*
 * Reads and raises the best star count per level in the settings store.
 */
#include "game/services/level_stars.h"

#include <algorithm>

#include "engine/services/settings_store.h"

namespace peel {

std::string LevelStars::key(int level) {
    return "stars" + std::to_string(level);
}

int LevelStars::best(const SettingsStore& store, int level) {
    return std::clamp(store.getInt(key(level), 0), 0, 3);
}

int LevelStars::keep(SettingsStore& store, int level, int stars) {
    // Read through best, so a stored 7 counts as 3 and nothing can beat it; the store is written
    // only on an improvement.
    const int before = best(store, level);
    const int now = std::clamp(stars, 0, 3);
    if (now <= before) return before;
    store.setInt(key(level), now);
    return now;
}

} // namespace peel
