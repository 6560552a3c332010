#include "game/services/stored_progress.h"

#include "engine/services/settings_store.h"
#include "game/services/coin_wallet.h"
#include "game/services/scraper_colours.h"

namespace peel {

void declareStoredProgress(SettingsStore& store) {
    store.setMerge("level", SettingsMerge::Highest);
    store.setMerge("levelnumber", SettingsMerge::Highest);
    store.setMerge(CoinWallet::Key, SettingsMerge::Counter);
    store.setMerge(ScraperColours::OwnedKey, SettingsMerge::Bits);
}

} // namespace peel
