/*
 * Swaps the asset roots for a test and restores them after, clearing the cache each time so assets
 * cached under the old roots are not reused.
 */
#include "support/scene_test.h"

#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

namespace peel::test {

SceneTest::SceneTest(float frameLength) : h(frameLength), savedAssets_(assetRoots()) {
    clearAssetCache();
}

SceneTest::~SceneTest() {
    setAssetRoots(savedAssets_);
    clearAssetCache();
}

void SceneTest::useAssets(const std::filesystem::path& root) {
    setAssetsRoot(root);
    clearAssetCache();
}

void SceneTest::useAssets(std::vector<std::filesystem::path> roots) {
    setAssetRoots(std::move(roots));
    clearAssetCache();
}

SceneLoadResult SceneTest::load(const std::string& text, const std::string& fileName) {
    return loadSceneText(h.scene(), text, fileName);
}

SceneLoadResult SceneTest::loadFile(const std::string& assetPath) {
    std::string why;
    auto file = resolveAssetPath(assetPath, why);
    // A path that does not resolve still goes to the loader, joined to assetsRoot(); `why` is
    // dropped.
    return loadSceneFile(h.scene(), file ? *file : assetsRoot() / assetPath);
}

std::string SceneTest::joined(const std::vector<std::string>& lines) {
    std::string out;
    // The last line gets a newline too; an empty list gives an empty string.
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

} // namespace peel::test
