#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel::test {

// A scene played as the game plays it (the platform installed headless, 60
// frames a second), from the stock assets or from a game folder stacked over
// them; the settings and a game folder live in a scratch folder of the test's
// own, and the assets folders are put back when the test ends.
class PlayedScene : public ::testing::Test {
protected:
    PlayedScene();
    ~PlayedScene() override;

    // The folder a game of the test's own lives in ("mygame" in the scratch folder).
    const std::filesystem::path& game() const { return game_; }
    // Stacks game() over the stock assets.
    void useGameFolder();
    // Starts `scene` (a path under the assets folders) on a screen of the given size.
    bool start(const std::string& scene, int width = 540, int height = 960);

    GameObject& object(const char* path) {
        GameObject* go = h.scene().find(path);
        if (!go) throw std::runtime_error(std::string("no ") + path);
        return *go;
    }
    // Steps to the end of frame `frame` (frames count from 1).
    void until(int frame) {
        while (int(h.time().frameCount) < frame)
            h.step();
    }

    ScratchFolder scratch;
    Harness h{1.0f / 60.0f};

private:
    std::vector<std::filesystem::path> saved_;
    std::filesystem::path game_;
};

} // namespace peel::test
