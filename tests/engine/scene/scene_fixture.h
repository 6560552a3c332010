/*
 * Points the scene tests at their data folder and registers a loader for TestMesh whose result
 * depends only on the words in the path.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "support/scene_test.h"
#include "test_components.h"

namespace peel::scenetest {

// Assets come from tests/data/scenes; TestMesh assets are made by a loader
// that counts its calls.
class SceneTest : public test::SceneTest {
protected:
    void SetUp() override {
        useAssets(std::filesystem::path(PEELRUN_TEST_DATA) / "scenes");
        callLog().clear();
        meshLoads = 0;
        registerAssetLoader("TestMesh",
                            [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                                // Counted before the path is looked at, so failed loads count as
                                // well.
                                ++meshLoads;
                                if (path.find("missing") != std::string::npos) {
                                    error = "no such mesh";
                                    return nullptr;
                                }
                                if (path.find("special") != std::string::npos)
                                    return std::make_shared<TestSpecialMesh>();
                                return std::make_shared<TestMesh>();
                            });
    }

    // The loader captures nothing, so it can reach the counter only because it is static; SetUp()
    // resets it, since its value outlives each test.
    static inline int meshLoads = 0;
};

} // namespace peel::scenetest
