#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_file.h"
#include "support/harness.h"
#include "test_components.h"

namespace peel::scenetest {

// Assets come from tests/data/scenes; TestMesh assets are made by a loader
// that counts its calls.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = assetsRoot();
        setAssetsRoot(std::filesystem::path(PEELRUN_TEST_DATA) / "scenes");
        clearAssetCache();
        callLog().clear();
        meshLoads = 0;
        registerAssetLoader("TestMesh", [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
            ++meshLoads;
            if (path.find("missing") != std::string::npos) {
                error = "no such mesh";
                return nullptr;
            }
            if (path.find("special") != std::string::npos) return std::make_shared<TestSpecialMesh>();
            return std::make_shared<TestMesh>();
        });
    }
    void TearDown() override {
        setAssetsRoot(savedRoot_);
        clearAssetCache();
    }

    SceneLoadResult load(const std::string& text) { return loadSceneText(h.scene(), text, "test.json"); }
    GameObject* find(std::string_view path) { return h.scene().find(path); }
    template <class T> T* componentOf(std::string_view path) {
        GameObject* go = find(path);
        return go ? go->getComponent<T>() : nullptr;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (auto& l : lines) out += l + "\n";
        return out;
    }

    test::Harness h;
    static inline int meshLoads = 0;

private:
    std::filesystem::path savedRoot_;
};

} // namespace peel::scenetest
