/*
 * Fills the home screen's level label from the stored counter and leaves the screen by loading
 * scene 0. The label is written once, in start, so a counter that changes later does not alter it.
 * Play hands over no level number; the boot scene reads the settings itself.
 */
#include "game/services/home_screen.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/text.h"
#include "game/services/level_progression.h"

namespace peel {

void HomeScreen::start() {
    const SettingsStore* store = engine().find<SettingsStore>();
    // Without a settings store the default 1 is used, and shownNumber lifts a stored 0 or -4 to 1,
    // so the label never reads below "Level 1".
    const int number = LevelProgression::shownNumber(store ? store->getInt("levelnumber", 1) : 1);
    if (levelLabel) levelLabel->setText("Level " + std::to_string(number));
}

void HomeScreen::Play() {
    // The boot scene loads the stored level, as at the game's start.
    if (auto* scenes = engine().find<SceneManager>()) scenes->loadScene(0);
}

PEEL_REFLECT(HomeScreen, "HomeScreen") {
    type.doc("The home screen, outside the level list: the level the player stands at and PLAY, which goes "
             "through the boot scene to the stored level.");
    type.base<Component>()
        .field("levelLabel", &HomeScreen::levelLabel)
        .doc("The text that shows the level the player goes on with.")
        .operation("Play", &HomeScreen::Play)
        .doc("Loads the stored level.");
}

} // namespace peel
