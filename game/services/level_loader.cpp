/*
 * Takes the player from the boot scene to the stored level in two steps: awake prepares the scene
 * and start loads it. Both work out the index through LevelProgression::bootIndex from the same
 * "level" setting with the same default of 1, so the scene prepared is the one loaded. Change the
 * two together, or the preparation is spent on the wrong scene.
 */
#include "game/services/level_loader.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/settings_store.h"
#include "game/services/level_progression.h"

namespace peel {

// The level is read while the boot scene wakes, before the first frame, so
// that its load at the end of that frame only makes it.
void LevelLoader::awake() {
    SceneManager* scenes = engine().find<SceneManager>();
    // Gives up silently, because start meets the same conditions and logs them.
    if (!scenes) return;
    auto* settings = engine().find<SettingsStore>();
    int index =
        LevelProgression::bootIndex(settings ? settings->getInt("level", 1) : 1, scenes->sceneCount());
    if (index >= 0) scenes->prepareScene(index);
}

void LevelLoader::start() {
    SceneManager* scenes = engine().find<SceneManager>();
    if (!scenes) {
        logError("LevelLoader: there is no scene manager to load the level with");
        return;
    }
    auto* settings = engine().find<SettingsStore>();
    if (!settings) logWarning("LevelLoader: no settings store; starting from level 1");
    int stored = settings ? settings->getInt("level", 1) : 1;
    int index = LevelProgression::bootIndex(stored, scenes->sceneCount());
    // A list with only the boot scene gives -1, and the player stays there.
    if (index < 0) {
        logError(cat("LevelLoader: the scene list holds no level after the boot scene (",
                     scenes->sceneCount(), " scenes)"));
        return;
    }
    scenes->loadScene(index);
}

PEEL_REFLECT(LevelLoader, "LevelLoader") {
    type.doc("The boot scene's one job: load the level the player has reached.");
    type.base<Component>();
}

} // namespace peel
