#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/transform.h"
#include "engine/input/input_stage.h"
#include "engine/scene/scene_check.h"
#include "engine/ui/text.h"
#include "kit/camera/camera_view_configuration.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"
#include "kit/input/avatar_overall_input.h"
#include "kit_input_fixture.h"
#include "support/played_scene.h"

namespace peel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The scene docs/first-game.md builds: its JSON blocks, each a list of
// objects, added in the page's order; an object whose id the scene already
// has takes that object's place, as the page says.
json sceneOfThePage() {
    std::ifstream in(fs::path(PEELRUN_TEST_DATA) / ".." / ".." / "docs" / "first-game.md");
    json objects = json::array();
    std::string line, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line == "```json") {
            inBlock = true;
            block.clear();
        } else if (inBlock && line == "```") {
            inBlock = false;
            for (json& o : json::parse(block)) {
                auto same = std::find_if(objects.begin(), objects.end(), [&](const json& x) {
                    return o.contains("id") && x.value("id", "") == o["id"];
                });
                if (same != objects.end())
                    *same = o;
                else
                    objects.push_back(o);
            }
        } else if (inBlock) {
            block += line + "\n";
        }
    }
    return json{{"objects", objects}};
}

struct FirstGame : test::PlayedScene {
    // Writes the page's scene into the game folder, checks it and starts it.
    void startThePage() {
        fs::create_directories(game() / "scenes");
        const json scene = sceneOfThePage();
        ASSERT_GE(scene["objects"].size(), 12u);
        std::ofstream(game() / "scenes" / "first.json") << scene.dump(2);
        useGameFolder();
        std::ostringstream checked;
        ASSERT_EQ(runCheck({(game() / "scenes" / "first.json").string()}, checked), 0) << checked.str();
        ASSERT_TRUE(start("scenes/first.json"));
    }
    void play(const std::string& events) { test::playScript(*h.engine().find<InputStage>(), events); }
};

TEST_F(FirstGame, ThePagesSceneChecksAndPlays) {
    startThePage();
    if (HasFatalFailure()) return;
    std::vector<std::string> cut;
    object("Dummy").getComponent<RagdollDismembermentVisual>()->OnDismemberCompleted.addListener(
        [&](std::string part) { cut.push_back(part); });
    // Walk a little, take the crate and put it down, turn to the bench (900
    // pixels of mouse: 90 degrees), sit, stand up.
    play(R"({"frame": 10, "type": "key", "key": "W", "action": "down"},
            {"frame": 30, "type": "key", "key": "W", "action": "up"},
            {"frame": 40, "type": "key", "key": "F", "action": "press"},
            {"frame": 60, "type": "key", "key": "F", "action": "press"},
            {"frame": 70, "type": "mouseMove", "delta": [900, 0]},
            {"frame": 90, "type": "key", "key": "F", "action": "press"},
            {"frame": 120, "type": "key", "key": "X", "action": "press"})");
    GameObject& walker = object("Walker");
    GameObject& crate = object("Crate");
    auto* rig = object("Walker/PlayerRig").getComponent<PlayerCameraController>();
    Text* readout = object("Readout/Speed").getComponent<Text>();

    until(25);
    EXPECT_GT(walker.transform().position().z, 0.3f);
    EXPECT_NE(readout->text, "0.00") << "the linker shows the walker's speed";
    until(45);
    EXPECT_TRUE(crate.transform().isChildOf(walker.transform())) << "picked up";
    until(65);
    EXPECT_FALSE(crate.transform().isChildOf(walker.transform())) << "put down";
    until(95);
    EXPECT_EQ(walker.transform().parent(), &object("Bench/Seat").transform()) << "sat down";
    Transform& door = object("Door").transform();
    EXPECT_NEAR(door.position().y, 1.25f, 1e-3f) << "still shut";
    EXPECT_EQ(rig->ControllableAvatar.get(), object("Bench").getComponent<AvatarOverallInput>());
    until(125);
    EXPECT_EQ(walker.transform().parent(), nullptr) << "stood up";
    EXPECT_EQ(rig->ControllableAvatar.get(), walker.getComponent<AvatarOverallInput>());

    // The ball took the dummy's left arm; the timer opened the door after two seconds.
    EXPECT_EQ(cut, (std::vector<std::string>{"LeftUpperArm"}));
    until(180);
    EXPECT_NEAR(door.position().y, 3.65f, 1e-3f);
    until(420); // shut again after four seconds open, and the timer starts over
    EXPECT_NEAR(door.position().y, 1.25f, 1e-3f);
    until(540);
    EXPECT_NEAR(door.position().y, 3.65f, 1e-3f);
    for (auto& l : h.log().lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// The lookout of step 3: walking back onto it selects the far mode, walking
// off hands the choice back to the cycle.
TEST_F(FirstGame, TheLookoutSelectsTheFarModeWhileTheWalkerStandsOnIt) {
    startThePage();
    if (HasFatalFailure()) return;
    play(R"({"frame": 5, "type": "key", "key": "S", "action": "down"},
            {"frame": 85, "type": "key", "key": "S", "action": "up"},
            {"frame": 100, "type": "key", "key": "W", "action": "down"},
            {"frame": 160, "type": "key", "key": "W", "action": "up"})");
    auto* modes = object("Walker").getComponent<CameraViewConfiguration>();
    until(4);
    EXPECT_EQ(modes->activeMode(), "Near");
    until(95);
    EXPECT_EQ(modes->activeMode(), "Far");
    until(170);
    EXPECT_EQ(modes->activeMode(), "Near");
}

} // namespace
} // namespace peel
