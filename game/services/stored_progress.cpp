/*
 * Gives each setting that records progress a rule for joining two writers' values; keys not named
 * here get no rule from it.
 */
#include "game/services/stored_progress.h"

#include "engine/services/settings_store.h"
#include "game/services/blade_shapes.h"
#include "game/services/coil_patterns.h"
#include "game/services/coin_wallet.h"
#include "game/services/level_stars.h"
#include "game/services/scraper_colours.h"
#include "game/services/scraper_trails.h"

namespace peel {

void declareStoredProgress(SettingsStore& store) {
    store.setMerge("level", SettingsMerge::Highest);
    store.setMerge("levelnumber", SettingsMerge::Highest);
    // From 100 coins, one writer earning 20 and another spending 30 should leave 90; Highest would
    // keep 120 and lose the spending.
    store.setMerge(CoinWallet::Key, SettingsMerge::Counter);
    for (const char* owned :
         {ScraperColours::OwnedKey, BladeShapes::OwnedKey, CoilPatterns::OwnedKey, ScraperTrails::OwnedKey})
        store.setMerge(owned, SettingsMerge::Bits);
    for (int level = 1; level <= LevelStars::MaxLevels; ++level)
        store.setMerge(LevelStars::key(level), SettingsMerge::Highest);
}

} // namespace peel
