/*
 * Reads the settings store afresh on each call and keeps no balance in memory.
 */
#include "game/services/coin_wallet.h"

#include <algorithm>
#include <limits>

#include "engine/services/settings_store.h"

namespace peel {

int CoinWallet::balance(const SettingsStore& store) {
    return std::max(0, store.getInt(Key, 0));
}

int CoinWallet::deposit(SettingsStore& store, int coins) {
    const int now = balance(store);
    if (coins <= 0) return now;
    // Found by subtraction so that the sum cannot overflow: at 3 below the maximum, a deposit of
    // 10 adds 3.
    const int room = std::numeric_limits<int>::max() - now;
    const int after = now + std::min(coins, room);
    store.setInt(Key, after);
    return after;
}

bool CoinWallet::spend(SettingsStore& store, int price) {
    const int now = balance(store);
    // A price equal to the balance passes and leaves 0.
    if (price < 0 || price > now) return false;
    store.setInt(Key, now - price);
    return true;
}

} // namespace peel
