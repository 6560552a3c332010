#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/transform.h"
#include "engine/input/input_stage.h"
#include "engine/scene/scene_check.h"
#include "engine/ui/text.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/input_hub_controller.h"
#include "kit_input_fixture.h"
#include "support/played_scene.h"

namespace peel {
namespace {

namespace fs = std::filesystem;

// The files docs/own-game.md shows, each JSON block under the name of the
// paragraph above it ("`mygame/scenes/walk.json`: ..."): the page's own text is what
// runs here, so it cannot drift from the program.
std::map<std::string, std::string> filesOfThePage() {
    std::ifstream in(fs::path(PEELRUN_TEST_DATA) / ".." / ".." / "docs" / "own-game.md");
    std::map<std::string, std::string> files;
    std::string line, name, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line == "```") {
                inBlock = false;
                if (!name.empty()) files[name] = block;
                name.clear();
            } else {
                block += line + "\n";
            }
        } else if (line == "```json") {
            inBlock = true;
            block.clear();
        } else if (line.rfind("`mygame/", 0) == 0) {
            name = line.substr(8, line.find('`', 1) - 8);
        }
    }
    return files;
}

struct GameFolder : test::PlayedScene {
    GameFolder() {
        auto files = filesOfThePage();
        EXPECT_EQ(files.size(), 2u);
        for (auto& [name, text] : files) {
            fs::create_directories((game() / name).parent_path());
            std::ofstream(game() / name) << text;
        }
    }
    // Starts the game's scene as `peelrun --assets mygame --assets <stock>` does.
    void startWalk() {
        useGameFolder();
        ASSERT_TRUE(start("scenes/walk.json", 1080, 1920));
        h.step();
        walker = &object("Walker");
        layout = object("Walker/PlayerRig").getComponent<PlayerCameraController>()->avatarLayout();
        ASSERT_NE(layout, nullptr);
    }
    void play(const std::string& events) { test::playScript(*h.engine().find<InputStage>(), events); }
    InputHubController::Mode mode(const char* input) {
        return layout->transform().find(input)->gameObject().getComponent<InputHubController>()->inputMode();
    }
    std::string prompts() {
        return layout->transform().find("PromptCanvas/Prompts")->gameObject().getComponent<Text>()->text;
    }

    GameObject* walker = nullptr;
    GameObject* layout = nullptr;
};

TEST_F(GameFolder, ASceneOfItsOwnRunsOnTheKitsTemplatesUnchanged) {
    {
        // `check` resolves the game's folder by the same stack.
        useGameFolder();
        std::ostringstream out;
        EXPECT_EQ(runCheck({game().string()}, out), 0) << out.str();
    }
    startWalk();
    ASSERT_NE(h.scene().find("Crate"), nullptr); // the game's own template
    const float startZ = walker->transform().position().z;

    // Keys walk it and show the stock prompts, one line per default input.
    play(R"({"frame": 5, "type": "key", "key": "W", "action": "down"},
            {"frame": 65, "type": "key", "key": "W", "action": "up"})");
    h.step(70);
    EXPECT_EQ(mode("Movement"), InputHubController::Mode::Keyboard);
    EXPECT_GT(walker->transform().position().z - startZ, 2.0f);
    EXPECT_EQ(prompts(),
              "Movement = A/D/S/W\nJump = Space\nViewDelta = LeftArrow/RightArrow/UpArrow/DownArrow "
              "Mouse X/Mouse Y\nCameraHorizontal = A/D/S/W\nCameraRise = E\nCameraDescend = Q\n"
              "Interact = F MouseLeft\nExit = X\n");

    // The on-screen joystick walks it too, and the mouse turns the view as
    // far as it moves (120 pixels: 12 degrees, not 1).
    float z = walker->transform().position().z;
    const uint64_t base = h.engine().time().frameCount;
    auto at = [base](int frame) { return std::to_string(base + uint64_t(frame)); };
    play(R"({"frame": )" + at(3) +
         R"(, "type": "touch", "finger": 0, "phase": "began", "position": [270, 320]},
            {"frame": )" +
         at(5) + R"(, "type": "touch", "finger": 0, "phase": "moved", "position": [270, 420]},
            {"frame": )" +
         at(50) + R"(, "type": "touch", "finger": 0, "phase": "ended", "position": [270, 420]},
            {"frame": )" +
         at(60) + R"(, "type": "mouseMove", "delta": [120, 0]})");
    h.step(45);
    EXPECT_EQ(mode("Movement"), InputHubController::Mode::Touchscreen);
    EXPECT_GT(walker->transform().position().z - z, 1.5f);
    while (h.engine().time().frameCount < base + 60)
        h.step();
    auto* avatar = walker->getComponent<AvatarOverallInput>();
    EXPECT_EQ(mode("ViewDelta"), InputHubController::Mode::Mouse);
    EXPECT_NEAR(avatar->inputs().find("ViewDelta")->Direction.x, 12, 1e-4);

    for (auto& line : h.log().lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

} // namespace
} // namespace peel
