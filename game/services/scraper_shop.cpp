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
#include "game/services/scraper_colours.h"

namespace peel {

namespace {
void play(const char* sound) {
    if (AudioManager::instance) AudioManager::instance->Play(sound);
}
} // namespace

void ScraperShop::onEnable() {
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

void ScraperShop::Choose(int index) {
    SettingsStore* store = engine().find<SettingsStore>();
    ScraperColours* catalogue = ScraperColours::instance.get();
    if (!store || !catalogue) return;
    switch (catalogue->choose(*store, index)) {
    case ScraperColours::Choice::Bought:
        play("coin");
        if (message) message->setText(catalogue->colours[size_t(index)].name + "!");
        break;
    case ScraperColours::Choice::TooDear:
        play("jump");
        if (message) message->setText("Collect more coins");
        break;
    case ScraperColours::Choice::Chosen:
        if (message) message->setText("");
        break;
    case ScraperColours::Choice::NoSuchColour:
        return;
    }
    ScraperPaint::repaintAll(scene());
    show();
}

void ScraperShop::show() {
    const SettingsStore* store = engine().find<SettingsStore>();
    const ScraperColours* catalogue = ScraperColours::instance.get();
    for (size_t i = 0; i < swatches.size(); ++i) {
        GameObject* swatch = swatches[i].get();
        if (!swatch) continue;
        const bool offered = catalogue && store && int(i) < catalogue->count();
        swatch->setActive(offered);
        if (!offered) continue;
        const ScraperColour& colour = catalogue->colours[i];
        // The swatch's face (its first image below the frame) shows the colour.
        if (Transform* face = swatch->transform().find("Face"))
            if (auto* image = face->gameObject().getComponent<Image>()) image->color = colour.color;
        if (auto* label = swatch->getComponentInChildren<Text>()) {
            if (catalogue->chosen(*store) == int(i))
                label->setText("<b>IN USE</b>");
            else if (catalogue->owned(*store, int(i)))
                label->setText("OWNED");
            else
                label->setText(std::to_string(colour.price) + " coins");
        }
    }
}

PEEL_REFLECT(ScraperShop, "ScraperShop") {
    type.doc("The shop panel: one swatch per scraper colour (a button whose child \"Face\" shows the colour, "
             "with a label reading \"IN USE\", \"OWNED\" or the price) and a line for what just happened.");
    type.base<Component>()
        .field("swatches", &ScraperShop::swatches)
        .doc("One button per colour, in the order of ScraperColours.")
        .field("message", &ScraperShop::message)
        .doc("The text that says what a choice did (chosen, bought, too dear).")
        .operation("Open", &ScraperShop::Open)
        .doc("Shows the shop.")
        .operation("Close", &ScraperShop::Close)
        .doc("Hides the shop.")
        .operation("Choose", &ScraperShop::Choose)
        .doc("Picks the colour with this index, buying it first when the wallet holds its price.");
}

} // namespace peel
