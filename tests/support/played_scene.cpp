/*
 * Plays a scene with its settings in the scratch folder, and keeps the asset roots found at
 * construction for the destructor to put back.
 */
#include "support/played_scene.h"

#include "engine/platform.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

namespace peel::test {

// `scratch` is declared before `game_`, so it is already built when the path is joined.
PlayedScene::PlayedScene() : saved_(assetRoots()), game_(scratch / "mygame") {
    std::filesystem::create_directories(game_);
}

PlayedScene::~PlayedScene() {
    setAssetRoots(saved_);
    clearAssetCache();
}

void PlayedScene::useGameFolder() {
    setAssetRoots({game_, PEELRUN_SOURCE_ASSETS});
    clearAssetCache();
}

bool PlayedScene::start(const std::string& scene, int width, int height) {
    PlatformOptions options;
    options.settingsPath = (scratch / "settings.json").string();
    options.scene = scene;
    options.width = width;
    options.height = height;
    return installPlatform(h.engine(), options).sceneOk;
}

} // namespace peel::test
