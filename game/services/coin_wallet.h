#pragma once

namespace peel {

class SettingsStore;

// The coins a player has banked, kept in the settings under "coins" beside
// "level" and "levelnumber". The balance never goes below zero and never
// wraps: a deposit that would pass the largest integer stops there.
struct CoinWallet {
    static constexpr const char* Key = "coins";

    static int balance(const SettingsStore& store);
    // Adds the coins (a negative amount adds nothing); the new balance.
    static int deposit(SettingsStore& store, int coins);
    // Takes the price when the balance holds it; false (and nothing taken) when not.
    static bool spend(SettingsStore& store, int price);
};

} // namespace peel
