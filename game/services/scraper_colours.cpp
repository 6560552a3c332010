#include "game/services/scraper_colours.h"

#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "game/services/coin_wallet.h"

namespace peel {

Ref<ScraperColours> ScraperColours::instance;

void ScraperColours::awake() {
    if (!instance) instance = this;
}

bool ScraperColours::owned(const SettingsStore& store, int index) const {
    if (index < 0 || index >= count()) return false;
    if (index == 0) return true;
    return (unsigned(store.getInt(OwnedKey, 1)) >> index) & 1u;
}

int ScraperColours::chosen(const SettingsStore& store) const {
    const int index = store.getInt(ChosenKey, 0);
    return owned(store, index) ? index : 0;
}

const ScraperColour* ScraperColours::chosenColour(const SettingsStore& store) const {
    return count() > 0 ? &colours[size_t(chosen(store))] : nullptr;
}

ScraperColours::Choice ScraperColours::choose(SettingsStore& store, int index) {
    if (index < 0 || index >= count()) return Choice::NoSuchColour;
    Choice result = Choice::Chosen;
    if (!owned(store, index)) {
        if (!CoinWallet::spend(store, colours[size_t(index)].price)) return Choice::TooDear;
        store.setInt(OwnedKey, int(unsigned(store.getInt(OwnedKey, 1)) | 1u | (1u << index)));
        result = Choice::Bought;
    }
    store.setInt(ChosenKey, index);
    return result;
}

PEEL_REFLECT(ScraperColour, "ScraperColour") {
    type.doc("One colour the scraper can be painted, and its price.");
    type.field("name", &ScraperColour::name)
        .doc("The colour's name, shown in the shop.")
        .field("color", &ScraperColour::color)
        .doc("The paint.")
        .field("price", &ScraperColour::price)
        .doc("Coins it costs (0: owned from the start).");
}

PEEL_REFLECT(ScraperColours, "ScraperColours") {
    type.doc(
        "The scraper colours a player can buy with coins: which are owned and which one is chosen are kept "
        "in the settings (\"skinsowned\", a bit per colour, and \"skin\", the chosen one's index).");
    type.base<Component>()
        .field("colours", &ScraperColours::colours)
        .doc("The colours on offer, in shop order.");
}

} // namespace peel
