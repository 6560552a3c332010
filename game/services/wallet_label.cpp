/*
 * Keeps a text in step with the wallet's balance by polling. Each update reads the balance from
 * the settings store and rewrites the text only when the number differs from the last one written.
 * Enabling forgets that number, so the text is written again on the next update.
 */
#include "game/services/wallet_label.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "engine/ui/text.h"
#include "game/services/coin_wallet.h"

namespace peel {

void WalletLabel::onEnable() {
    // No stored balance is expected to be negative, so -1 differs from whatever is read next, 0
    // included.
    shown_ = -1;
}

void WalletLabel::update() {
    const SettingsStore* store = engine().find<SettingsStore>();
    // Without a settings store the wallet reads as 0.
    const int coins = store ? CoinWallet::balance(*store) : 0;
    if (coins == shown_) return;
    shown_ = coins;
    if (label) label->setText(std::to_string(coins));
}

PEEL_REFLECT(WalletLabel, "WalletLabel") {
    type.doc(
        "Shows the coins in the wallet, kept up to date as they change (a win, a purchase in the shop).");
    type.base<Component>()
        .field("label", &WalletLabel::label)
        .doc("The text that shows the coins in the wallet.");
}

} // namespace peel
