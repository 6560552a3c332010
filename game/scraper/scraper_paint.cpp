#include "game/scraper/scraper_paint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/services/settings_store.h"
#include "game/services/scraper_colours.h"

namespace peel {

void ScraperPaint::start() {
    repaint();
}

void ScraperPaint::repaint() {
    const ScraperColours* catalogue = ScraperColours::instance.get();
    const SettingsStore* store = engine().find<SettingsStore>();
    if (!catalogue || !store) return;
    const ScraperColour* colour = catalogue->chosenColour(*store);
    if (!colour) return;
    for (const Ref<Renderer>& r : renderers)
        if (r)
            if (auto m = r->material()) m->setColor(colour->color);
}

void ScraperPaint::repaintAll(Scene& scene) {
    scene.forEachObject([](GameObject& go) {
        if (auto* paint = go.getComponent<ScraperPaint>()) paint->repaint();
    });
}

PEEL_REFLECT(ScraperPaint, "ScraperPaint") {
    type.doc(
        "Paints a scraper in the colour the player chose in the shop: the listed renderers' own materials "
        "take its colour when the scraper starts, and again whenever the shop changes the choice.");
    type.base<Component>()
        .field("renderers", &ScraperPaint::renderers)
        .doc("The renderers painted in the chosen colour.");
}

} // namespace peel
