/*
 * Checks that rebinding a player's controls takes effect at once, is written to bindings.json, and
 * is read back when the game starts again. Each test derives from a fixture owning one temporary
 * folder, and builds a game in that folder; building a second one there stands for a restart. The
 * usual path is to write the file by hand, start the game, rebind or reset through the manager,
 * then compare the device's control name, the file's JSON and the log. Files that cannot be used
 * must leave the scene's own controls working. A hand-written file has to be in place before the
 * game is built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../../engine/input/input_test_util.h"
#include "engine/scene/scene_file.h"
#include "engine/services/services.h"
#include "engine/ui/text.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/manager_input_controller.h"
#include "kit/input/mechanical_button_controller.h"
#include "kit/input/mechanical_direction2d_controller.h"
#include "kit_input_fixture.h"
#include "layout_fixture.h"

namespace peel {
namespace {

namespace fs = std::filesystem;

// One start of the game: the layout fixture with its player's bindings kept
// beside the settings in `folder`.
struct Start {
    // The order matters: the services get the settings folder first, then the scene is loaded,
    // then one frame runs. The devices take their control names in that first frame, so a test can
    // read them as soon as the constructor returns.
    explicit Start(const fs::path& folder) {
        installServices(f.h.engine(), ServiceOptions{.settingsPath = folder / "settings.json",
                                                     .offline = true,
                                                     .headless = true,
                                                     .threads = 1});
        // Load errors are added as failures without stopping, so every message of a broken fixture
        // shows up in the test output.
        auto result = loadSceneText(f.h.scene(), test::layoutSceneText(), "layout-fixture.json");
        for (auto& e : result.errors)
            ADD_FAILURE() << e;
        avatar = f.h.scene().find("Avatar")->getComponent<AvatarOverallInput>();
        layout = f.h.scene().find("Avatar/Rig")->getComponent<PlayerCameraController>()->avatarLayout();
        f.h.step();
    }
    // The path is relative to the layout, as in "Jump/Keyboard". The lookup is dereferenced
    // unchecked, so the object and the component must both exist in the fixture scene.
    template <class T> T& device(const char* path) {
        return *layout->transform().find(path)->gameObject().getComponent<T>();
    }
    ManagerInputController& manager() { return *ManagerInputController::Instance(); }
    // Read from the avatar, at the far end of the input path, so a true here means the key went
    // through the device and on to the player's figure.
    bool jumpPressed() { return avatar->inputs().find("Jump")->isPressed(); }

    // The pointers below point into the scene this member holds and are good only as long as it
    // lives.
    test::KitInput f;
    AvatarOverallInput* avatar = nullptr;
    GameObject* layout = nullptr;
};

// The folder outlives each game built in a test, which is how one run's bindings reach the next.
struct Bindings : ::testing::Test {
    Bindings() : dir("settings.json") {}
    fs::path folder() const { return fs::path(dir.path()).parent_path(); }
    fs::path file() const { return folder() / "bindings.json"; }
    // A set-aside file is recognised by its "bindings.json.bad-" prefix; rfind from position 0
    // matches only at the start of the name. Directory order is unspecified, so tests check the
    // count before using an element.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(folder()))
            if (e.path().filename().string().rfind("bindings.json.bad-", 0) == 0) out.push_back(e.path());
        return out;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following start reads it. Earlier content is replaced.
    void writeFile(const std::string& text) const { std::ofstream(file()) << text; }
    // Parsing throws when the file is absent or malformed, so a call also proves that valid JSON
    // was written.
    nlohmann::json readFile() const { return nlohmann::json::parse(std::ifstream(file())); }
    test::TempFile dir;
};

TEST_F(Bindings, ARebindingWorksAtOnceAndIsThereAtTheNextStart) {
    {
        // The inner block ends this first game before the second one opens the same folder.
        Start game(folder());
        EXPECT_FALSE(fs::exists(file())); // nothing saved until a player rebinds
        const int notes = game.f.h.log().count(LogLevel::Info);
        ASSERT_TRUE(game.manager().Rebind(2, "Jump", "Keyboard", "Name", "J"));
        EXPECT_EQ(game.f.h.log().count(LogLevel::Info), notes); // Fire's missing template is not named again
        EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "J");
        // One frame has already run, so the two steps below cover frames 2 and 3 and the key press
        // falls in the last of them.
        game.f.play(R"({"frame": 3, "type": "key", "key": "J", "action": "down"})");
        game.f.h.step(2);
        EXPECT_TRUE(game.jumpPressed());
        // The file is read while the game still runs, so the save cannot wait for shutdown. Only
        // the changed field is stored, under player, input and device, not the whole set of
        // controls.
        EXPECT_EQ(readFile(), nlohmann::json::parse(R"({"Player2": {"Jump": {"Keyboard": {"Name": "J"}}}})"));
    }
    Start again(folder());
    EXPECT_EQ(again.device<MechanicalButtonController>("Jump/Keyboard").Name, "J");
    EXPECT_EQ(again.device<MechanicalButtonController>("Jump/Mouse").Name, "MouseRight"); // not rebound
    // What the first run wrote must load without complaint.
    EXPECT_EQ(again.f.h.log().count(LogLevel::Warning), 0);
}

TEST_F(Bindings, ThePromptsOnScreenNameTheNewControlAtOnce) {
    Start game(folder());
    Text* prompts = game.layout->transform().find("Prompts")->gameObject().getComponent<Text>();
    // Rebinding before any prompt is shown must not make one appear, yet the new name K has to be
    // in the text once the keyboard is used.
    game.manager().Rebind(2, "Jump", "Keyboard", "Name", "K");
    EXPECT_EQ(prompts->text, ""); // no prompts before the keyboard is used
    game.f.play(R"({"frame": 3, "type": "key", "key": "A", "action": "press"})");
    game.f.h.step(2);
    EXPECT_EQ(prompts->text, "Jump = K MouseRight\nMovement = A/D/S/W\nFire = F\n");
    // No frame is stepped between this call and the check, so the prompt text has to be refreshed
    // within the rebinding itself. The reset below is held to the same.
    game.manager().Rebind(2, "Jump", "Keyboard", "Name", "J");
    EXPECT_EQ(prompts->text, "Jump = J MouseRight\nMovement = A/D/S/W\nFire = F\n");
    game.manager().ResetBindings(2);
    EXPECT_EQ(prompts->text, "Jump = Space MouseRight\nMovement = A/D/S/W\nFire = F\n");
}

TEST_F(Bindings, ResetGoesBackToTheScenesControlsAndKeepsOtherScenesBindings) {
    // Fly and Jump's Touchscreen are another scene's inputs; Player7 is another player.
    writeFile(R"({"Player7": {"Fly": {"Keyboard": {"Name": "G"}}},
                  "Player2": {"Movement": {"Keyboard": {"HorizontalPositiveName": "L"}},
                              "Fly": {"Keyboard": {"Name": "U"}}, "Jump": {"Touchscreen": {"Name": "V"}}}})");
    Start game(folder());
    // The saved L has replaced the scene's D, which gives the reset something from the file to
    // undo besides the fresh K.
    EXPECT_EQ(game.device<MechanicalDirection2DController>("Movement/Keyboard").HorizontalPositiveName, "L");
    game.manager().Rebind(2, "Jump", "Keyboard", "Name", "K");
    game.manager().ResetBindings(2);
    EXPECT_EQ(game.device<MechanicalDirection2DController>("Movement/Keyboard").HorizontalPositiveName, "D");
    EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "Space");
    // Removal goes device by device: Jump loses Keyboard but keeps Touchscreen, while Movement,
    // left with nothing, disappears altogether. Player7 is untouched because the reset names
    // player 2.
    EXPECT_EQ(readFile(), nlohmann::json::parse(R"({"Player7": {"Fly": {"Keyboard": {"Name": "G"}}},
                                                   "Player2": {"Fly": {"Keyboard": {"Name": "U"}},
                                                               "Jump": {"Touchscreen": {"Name": "V"}}}})"));
}

TEST_F(Bindings, ABrokenFileIsKeptAsideAndTheScenesControlsAreUsed) {
    // The text breaks off after a colon, so no part of it can be parsed.
    writeFile("{\"Player2\": {\"Jump\": ");
    Start game(folder());
    auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    // The copy must match the broken text exactly, so that a player can still recover it by hand.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(aside[0]).rdbuf()), {}),
              "{\"Player2\": {\"Jump\": ");
    EXPECT_TRUE(game.f.h.log().contains(LogLevel::Warning,
                                        "Bindings file " + file().string() + " is not valid JSON"));
    EXPECT_TRUE(game.f.h.log().contains("defaults are used; the file is kept as " + aside[0].string()));
    EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "Space");
    EXPECT_EQ(readFile(), nlohmann::json::object()); // written back clean
    // The next rebinding starts a fresh file; the kept one stays.
    game.manager().Rebind(2, "Jump", "Keyboard", "Name", "J");
    EXPECT_EQ(readFile()["Player2"]["Jump"]["Keyboard"]["Name"], "J");
    EXPECT_EQ(keptAside().size(), 1u);
}

TEST_F(Bindings, EntriesThatAreNotBindingsAreNamedAndLeftOutWithACopyKept) {
    // Four entries are wrong here: a number as a name, a string in place of an object, a repeated
    // key, and an array in place of a player. Movement's L is valid and must survive its
    // neighbours.
    const std::string text = R"({"Player2": {"Jump": {"Keyboard": {"Name": 5}, "Mouse": "MouseLeft",
                                              "Gamepad": {"Name": "JoystickButton3", "Name": "JoystickButton1"}},
                                  "Movement": {"Keyboard": {"HorizontalPositiveName": "L"}}}, "Player3": []})";
    writeFile(text);
    Start game(folder());
    auto& log = game.f.h.log();
    EXPECT_TRUE(
        log.contains(LogLevel::Warning,
                     "bindings.json: /Player2/Jump/Keyboard/Name: expected a control name (a string), got "));
    EXPECT_TRUE(log.contains(
        LogLevel::Warning, "bindings.json: /Player2/Jump/Mouse: expected an object of control-name fields"));
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "bindings.json: /Player2/Jump/Gamepad/Name: the key \"Name\" appears twice"));
    EXPECT_TRUE(
        log.contains(LogLevel::Warning, "bindings.json: /Player3: expected an object of virtual inputs"));
    // Four bad entries still make a single copy, holding the whole file as it was.
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(keptAside()[0]).rdbuf()), {}), text);
    EXPECT_TRUE(log.contains("4 entries are not bindings and left out; the file is kept as " +
                             keptAside()[0].string()));
    EXPECT_EQ(game.device<MechanicalDirection2DController>("Movement/Keyboard").HorizontalPositiveName, "L");
    EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "Space");
    EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Gamepad").Name,
              "JoystickButton3"); // the first stands
}

// A name that reads no control would leave the input dead: each is refused
// with a warning naming its entry, the scene's control stays, and the file
// goes back without it (one copy of the old one kept).
TEST_F(Bindings, ControlNamesThatNameNoControlAreRefusedAndTheScenesControlKept) {
    struct Case {
        const char* title;
        std::string name;
    };
    const Case refused[] = {{"an unknown key", "NoSuchKey"},
                            {"an empty name", ""},
                            {"a control character", "Sp\\u0001ace"},
                            {"a gamepad past the last", "Joystick99Button99"},
                            {"a key code no key has", "999"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.title);
        // Copies from the previous case are cleared so that the count of one below belongs to this
        // case alone.
        for (auto& p : keptAside())
            fs::remove(p);
        const std::string text = R"({"Player2": {"Jump": {"Keyboard": {"Name": ")" + c.name +
                                 R"("}, "Gamepad": {"Name": "Joystick2Button5"}}}})";
        writeFile(text);
        {
            Start game(folder());
            EXPECT_TRUE(game.f.h.log().contains(
                LogLevel::Warning, "bindings.json: /Player2/Jump/Keyboard/Name: expected a control "
                                   "name, got "));
            EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "Space");
            // The valid gamepad name beside the refused one still applies, so a refusal covers one
            // field and not the whole input.
            EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Gamepad").Name, "Joystick2Button5");
        }
        EXPECT_EQ(readFile(), nlohmann::json::parse(
                                  R"({"Player2": {"Jump": {"Gamepad": {"Name": "Joystick2Button5"}}}})"));
        ASSERT_EQ(keptAside().size(), 1u);
        // A second start without warnings shows that the rewritten file no longer holds the
        // refused name.
        Start again(folder());
        EXPECT_EQ(again.f.h.log().count(LogLevel::Warning), 0);
    }
}

// A folder (or a pipe, a device) where the file should be is the player's,
// not ours: it is named and left exactly as it is, and rebindings last for the run.
TEST_F(Bindings, APathThatIsNoFileIsNamedAndLeftAloneWhileRebindingsLastTheRun) {
    fs::create_directory(file());
    // A file inside makes any deletion or replacement of the folder visible at the end of the
    // test.
    std::ofstream(file() / "notes.txt") << "mine";
    Start game(folder());
    auto& log = game.f.h.log();
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Bindings file " + file().string() + ": not a regular file (a folder)"));
    EXPECT_TRUE(log.contains("rebindings of this run are not kept"));
    // Success means the control changed in the running game; it does not promise that the change
    // was saved.
    ASSERT_TRUE(game.manager().Rebind(2, "Jump", "Keyboard", "Name", "J"));
    game.f.play(R"({"frame": 3, "type": "key", "key": "J", "action": "down"})");
    game.f.h.step(2);
    EXPECT_TRUE(game.jumpPressed());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "; it is not written"));
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(std::ifstream(file() / "notes.txt").rdbuf()), {}),
              "mine");
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(Bindings, ARebindingOfNothingIsRefused) {
    Start game(folder());
    // Four ways to miss: a field that holds no control name, an input without a template, a player
    // index without that template, and a name that matches no control.
    EXPECT_FALSE(game.manager().Rebind(2, "Jump", "Keyboard", "Threshold", "J"));
    EXPECT_FALSE(game.manager().Rebind(2, "Dance", "Keyboard", "Name", "J"));
    EXPECT_FALSE(game.manager().Rebind(0, "Jump", "Keyboard", "Name", "J"));
    EXPECT_FALSE(game.manager().Rebind(2, "Jump", "Keyboard", "Name", "NoSuchKey"));
    EXPECT_EQ(game.device<MechanicalButtonController>("Jump/Keyboard").Name, "Space");
    EXPECT_TRUE(game.f.h.log().contains(
        LogLevel::Warning,
        "Input rebinding: /Player2/Jump/Keyboard/Name: \"NoSuchKey\" names no key, button or axis"));
    EXPECT_TRUE(game.f.h.log().contains(
        LogLevel::Warning, "Input rebinding: /Player2/Jump/Keyboard/Threshold: MechanicalButtonController "
                           "has no control-name field \"Threshold\""));
    EXPECT_TRUE(game.f.h.log().contains("no configuration template Player2/Dance/Keyboard"));
    // A refused rebinding must not create the file, since nothing was changed that could be saved.
    EXPECT_FALSE(fs::exists(file()));
}

} // namespace
} // namespace peel
