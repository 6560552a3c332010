/*
 * Shows one shelf of the shop at a time on a fixed set of tabs and swatches. The open tab's index
 * picks a key from `shelves`, and shelf() turns that key into a ShopCategory, which owns the rules
 * for prices and ownership. Button presses come in through ShowShelf and Choose, and both finish
 * in show(), which redraws everything from the settings store. The panel itself remembers only the
 * open index, so what it shows can't drift from what is stored.
 */
#include "game/services/scraper_shop.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scraper/scraper_paint.h"
#include "game/services/audio_manager.h"
#include "game/services/shop_category.h"

namespace peel {

namespace {
// Silent when the scene has no AudioManager, so the shop works without one.
void play(const char* sound) {
    if (AudioManager::instance) AudioManager::instance->Play(sound);
}

const Color OpenTab{1, 0.78f, 0.1f, 1};
const Color ClosedTab{0.18f, 0.26f, 0.52f, 1};
} // namespace

void ScraperShop::onEnable() {
    // Cleared on each enabling, so the result of the last visit doesn't greet the player on the
    // next.
    if (message) message->setText("");
    show();
}

void ScraperShop::start() {
    show();
}

void ScraperShop::Open() {
    gameObject().setActive(true);
}

void ScraperShop::Close() {
    gameObject().setActive(false);
}

// Looked up afresh on each call rather than kept, since a shelf may die with its scene. Null when
// the list is too short for open_ or no living shelf has that key, so callers must check.
ShopCategory* ScraperShop::shelf() const {
    return open_ < int(shelves.size()) ? ShopCategory::find(shelves[size_t(open_)]) : nullptr;
}

void ScraperShop::ShowShelf(int index) {
    // The shelf already open is refused too: pressing the lit tab keeps the current message.
    if (index < 0 || index >= int(shelves.size()) || index == open_) return;
    open_ = index;
    if (message) message->setText("");
    show();
}

void ScraperShop::Choose(int index) {
    SettingsStore* store = engine().find<SettingsStore>();
    ShopCategory* catalogue = shelf();
    if (!store || !catalogue) return;
    // choose() has already written any purchase and the new index to the store when the cases run;
    // they only report it.
    switch (catalogue->choose(*store, index)) {
    case ShopCategory::Choice::Bought:
        play("coin");
        if (message) message->setText(catalogue->item(index).name + "!");
        break;
    case ShopCategory::Choice::TooDear:
        play("jump");
        if (message) message->setText("Collect more coins");
        break;
    case ShopCategory::Choice::Chosen:
        if (message) message->setText(catalogue->item(index).name);
        break;
    // The one result that leaves early: nothing changed, so nothing needs redrawing.
    case ShopCategory::Choice::NoSuchItem:
        return;
    }
    // Must follow choose(), so that the scrapers are repainted from the new choice. A refused
    // purchase passes here as well, with ownership and choice as they were.
    ScraperPaint::repaintAll(scene());
    show();
}

void ScraperShop::show() {
    // A tab is lit over its whole shape: its own image and those of its rounded ends.
    for (size_t i = 0; i < tabs.size(); ++i) {
        GameObject* tab = tabs[i].get();
        if (!tab) continue;
        const Color& color = int(i) == open_ ? OpenTab : ClosedTab;
        if (auto* image = tab->getComponent<Image>()) image->color = color;
        for (int c = 0; c < tab->transform().childCount(); ++c)
            if (auto* image = tab->transform().child(c)->gameObject().getComponent<Image>())
                image->color = color;
    }
    const SettingsStore* store = engine().find<SettingsStore>();
    const ShopCategory* catalogue = shelf();
    for (size_t i = 0; i < swatches.size(); ++i) {
        GameObject* swatch = swatches[i].get();
        if (!swatch) continue;
        // Swatches beyond the shelf's items are hidden: with 6 swatches and 4 items, swatches 4
        // and 5 go. Without a shelf or a store they all go.
        const bool offered = catalogue && store && int(i) < catalogue->count();
        swatch->setActive(offered);
        if (!offered) continue;
        if (Transform* face = swatch->transform().find("Face")) {
            // The braces matter: `look` is destroyed at the end of this block, and its destructor
            // hides the rectangles this item didn't use.
            SwatchFace look(*face);
            catalogue->drawLook(int(i), look);
        }
        if (auto* label = swatch->transform().find("Label"))
            if (auto* text = label->gameObject().getComponent<Text>()) {
                // Tested before ownership, because the item in use is owned as well and would
                // otherwise read "OWNED".
                if (catalogue->chosen(*store) == int(i))
                    text->setText("<b>IN USE</b>");
                else if (catalogue->owned(*store, int(i)))
                    text->setText("OWNED");
                else
                    text->setText(std::to_string(catalogue->item(int(i)).price) + " coins");
            }
    }
}

PEEL_REFLECT(ScraperShop, "ScraperShop") {
    type.doc(
        "The shop panel: a tab per shelf (colours, blades, coil patterns, trails), one swatch per item of "
        "the open shelf (a button whose child \"Face\" shows the item's look, with a child \"Label\" "
        "reading \"IN USE\", \"OWNED\" or the price) and a line for what just happened.");
    type.base<Component>()
        .field("swatches", &ScraperShop::swatches)
        .doc("One button per item of the open shelf, in the shelf's order.")
        .field("message", &ScraperShop::message)
        .doc("The text that says what a choice did (chosen, bought, too dear).")
        .field("shelves", &ScraperShop::shelves)
        .doc("The shelves by the settings key of their chosen item (\"skin\", \"blade\", \"coil\", "
             "\"trail\"), "
             "in tab order.")
        .field("tabs", &ScraperShop::tabs)
        .doc("One button per shelf; the open one is lit.")
        .operation("Open", &ScraperShop::Open)
        .doc("Shows the shop.")
        .operation("Close", &ScraperShop::Close)
        .doc("Hides the shop.")
        .operation("ShowShelf", &ScraperShop::ShowShelf)
        .doc("Opens the shelf with this index.")
        .operation("Choose", &ScraperShop::Choose)
        .doc("Picks the open shelf's item with this index, buying it first when the wallet holds its price.");
}

} // namespace peel
