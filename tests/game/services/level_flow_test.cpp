#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/analytics.h"
#include "engine/services/reachability.h"
#include "engine/services/settings_store.h"
#include "engine/ui/scene_load_notice.h"
#include "engine/ui/text.h"
#include "game/services/audio_manager.h"
#include "game/services/ga_script.h"
#include "game/services/is_manager.h"
#include "game/services/ui_manager.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

using Progression = std::vector<std::pair<std::string, std::string>>;

// A scene list of a boot scene and `levels` small levels, each with its
// panels, its label and a press handler, marked by an object "Level<i>".
void writeGame(const test::ScratchAssets& assets, int levels, bool pressActive) {
    // The list stays open JSON until the last line closes it. The boot scene comes first, so level
    // i has scene index i: with 4 levels the indices run from 0 to 4.
    std::string list = R"({"scenes": ["scenes/boot.json")";
    assets.write("scenes/boot.json",
                 R"({"objects": [{"id": "boot", "name": "Boot", "components": [{"type": "LevelLoader"}]}]})");
    for (int i = 1; i <= levels; ++i) {
        std::string name = "scenes/level" + std::to_string(i) + ".json";
        list += ", \"" + name + "\"";
        // The win and loss panels start inactive, so a test that finds one active knows the
        // UIManager switched it on. The refs name ids in this same file, while the tests look
        // objects up by name.
        assets.write(name, R"({"objects": [
          {"id": "marker", "name": "Level)" +
                               std::to_string(i) + R"("},
          {"id": "ui", "name": "UI",
           "components": [{"type": "UIManager", "fields": {"win": {"ref": "win"}, "lost": {"ref": "lost"},
                           "Level_panel": {"ref": "panel"}, "levelnum1": {"ref": "label"}}}],
           "children": [
             {"id": "panel", "name": "Level_panel",
              "children": [{"id": "label", "name": "levelnum1", "components": [{"type": "RichTextLabel"}]}]},
             {"id": "win", "name": "win", "active": false},
             {"id": "lost", "name": "lost", "active": false}]},
          {"id": "press", "name": "Press", "active": )" +
                               std::string(pressActive ? "true" : "false") +
                               R"(, "components": [{"type": "ClickListener"}]}
        ]})");
    }
    assets.write("scenes.json", list + "]}");
}

// The game's services and persistent managers around a scene list.
class Game {
public:
    // The press handlers sleep on inactive objects unless asked for: a
    // running one freezes the level until its first press.
    explicit Game(int levels = 4, bool pressActive = false) : assets_("flow") {
        test::ensureClickListenerType();
        writeGame(assets_, levels, pressActive);
        Engine& e = h.engine();
        settings = &e.own(std::make_unique<SettingsStore>(assets_.root() / "settings.json"));
        analytics = &e.own(std::make_unique<Analytics>(analyticsFile(), &e.time()));
        e.own(std::make_unique<Reachability>(false)).force(NetworkReachability::ReachableViaLocalAreaNetwork);
        auto fake = std::make_unique<test::FakeAds>();
        ads = fake.get();
        e.own<Advertising>(std::move(fake));
        installAudio(e, AudioOptions{true});

        Scene::ConstructionScope scope(h.scene());
        GameObject& go = h.scene().createObject("Managers");
        auto& audio = go.addComponent<AudioManager>();
        for (const char* name : {"win", "lost"}) {
            Sound s;
            s.name = name;
            s.clip = test::silentClip(name);
            audio.sounds.push_back(s);
        }
        go.addComponent<GAScript>();
        go.addComponent<ISManager>().appKey = "test-key";
    }

    // Starts at the boot scene and runs until the boot has loaded a level
    // and that level's first frame has run.
    void boot() {
        // Whatever the boot should see, such as stored keys, a replaced level file or showNotices,
        // has to be set before this call.
        SceneBootOptions options;
        options.sceneList = assets_.root() / "scenes.json";
        scenes = &installSceneManager(h.engine(), options);
        if (showNotices) showSceneLoadFailures(h.engine());
        // In the first frame the boot scene's loader asks for a level, which is loaded at that
        // frame's end; the second is the level's own first frame, which reports the start and
        // fills the label.
        h.step(2);
    }
    bool showNotices = false; // as peelrun does: a scene that fails to load is told on screen
    std::filesystem::path analyticsFile() const { return assets_.root() / "analytics.jsonl"; }
    Progression progression() const { return test::readProgression(analyticsFile()); }
    // A missing label gives a telling text instead of a null access, so a level that did not load
    // shows up as a plain mismatch.
    std::string label() const {
        auto* label = object("UI/Level_panel/levelnum1");
        return label ? label->getComponent<RichTextLabel>()->text : "(no label)";
    }
    // Also inactive ones: a root by name, then a path below it.
    GameObject* object(const std::string& path) const {
        // "UI/win" splits into the root "UI" and the path "win" below it. Without a slash the
        // whole path is the root's name. Only the first root of that name is searched.
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (Transform* r : h.scene().roots()) {
            if (r->gameObject().name() != root) continue;
            if (slash == std::string::npos) return &r->gameObject();
            Transform* t = r->find(path.substr(slash + 1));
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }
    Component* pressHandler() const {
        Component* found = nullptr;
        // The first match is kept and later ones are ignored. A handler on an inactive object is
        // found too, which the tests with the default pressActive rely on.
        h.scene().forEachObject([&](GameObject& go) {
            if (!found) found = go.getComponent("ClickListener");
        });
        return found;
    }
    int active() const { return scenes->activeSceneIndex(); }
    const test::ScratchAssets& assets() const { return assets_; }
    // Both readers fall back to 1, so a store without the keys looks like a player at the first
    // level.
    int level() const { return settings->getInt("level", 1); }
    int levelNumber() const { return settings->getInt("levelnumber", 1); }

    // Mutable so that the const lookups above can still reach the scene through it.
    mutable test::Harness h;
    // Borrowed pointers: the engine owns the settings, the analytics and the ads. The scene
    // manager pointer is null until boot() or the test itself installs one, so active() must not
    // be called earlier.
    SettingsStore* settings = nullptr;
    Analytics* analytics = nullptr;
    test::FakeAds* ads = nullptr;
    SceneManager* scenes = nullptr;

private:
    test::ScratchAssets assets_;
};

// With neither key stored both count as 1, so scene 1 is loaded and "Level 1" is reported exactly
// once. The hasKey checks show that these defaults are only read and not saved.
TEST(LevelFlow, AFirstStartBootsIntoLevelOneAndReportsIt) {
    Game game;
    game.boot();
    EXPECT_EQ(game.active(), 1);
    EXPECT_NE(game.object("Level1"), nullptr);
    EXPECT_EQ(game.label(), "Level 1");
    EXPECT_EQ(game.progression(), (Progression{{"start", "Level 1"}}));
    EXPECT_EQ(UIManager::instance.get(), game.object("UI")->getComponent<UIManager>());
    // The boot writes nothing.
    EXPECT_FALSE(game.settings->hasKey("level"));
    EXPECT_FALSE(game.settings->hasKey("levelnumber"));
}

TEST(LevelFlow, TheStoredLevelChoosesTheBootScene) {
    struct Case {
        int stored, expected;
    };
    // Four levels make 1 to 4 the valid range. A stored 7 is lowered to 4, and 0 is raised to 1
    // because scene 0 is the boot scene itself.
    for (Case c : {Case{3, 3}, Case{4, 4}, Case{7, 4}, Case{2, 2}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "stored level " << c.stored);
        Game game;
        game.settings->setInt("level", c.stored);
        game.settings->setInt("levelnumber", 12);
        game.boot();
        EXPECT_EQ(game.active(), c.expected);
        EXPECT_NE(game.object("Level" + std::to_string(c.expected)), nullptr);
        // The label shows the level number, not the scene.
        EXPECT_EQ(game.label(), "Level 12");
        EXPECT_EQ(game.level(), c.stored); // never clamped in storage
    }
}

TEST(LevelFlow, NextGoesToTheFollowingSceneAndRaisesBothKeys) {
    Game game;
    game.settings->setInt("level", 3);
    game.settings->setInt("levelnumber", 3);
    game.boot();
    ASSERT_EQ(game.active(), 3);
    UIManager::instance->_won();
    // Reports "complete" under the old number before raising it, which is why the list below has
    // "Level 3" completed and "Level 4" only started. That start comes from the new scene once it
    // runs.
    UIManager::instance->next();
    EXPECT_EQ(game.level(), 4); // written at once; the load waits for the frame's end
    EXPECT_EQ(game.levelNumber(), 4);
    EXPECT_EQ(game.active(), 3);
    game.h.step(2);
    EXPECT_EQ(game.active(), 4);
    EXPECT_EQ(game.label(), "Level 4");
    EXPECT_EQ(game.progression(),
              (Progression{{"start", "Level 3"}, {"complete", "Level 3"}, {"start", "Level 4"}}));
}

// Progress below the first level (a damaged or hand-edited file) is read as
// the first level: the label never shows a number below 1, and the next win
// moves on from there instead of climbing back through level 1.
// Another tab's win joined into the store during this run is not counted
// again: both keys move on from the level that was played.
TEST(LevelFlow, AWinMovesOnFromTheLevelPlayedWhateverAnotherTabStoredMeanwhile) {
    Game game;
    game.settings->setInt("level", 1);
    game.settings->setInt("levelnumber", 1);
    game.boot();
    ASSERT_EQ(game.active(), 1);
    game.settings->setInt("level", 2); // the other tab won level 1 meanwhile
    game.settings->setInt("levelnumber", 2);
    UIManager::instance->_won();
    EXPECT_EQ(game.level(), 2);
    EXPECT_EQ(game.levelNumber(), 2);
}

TEST(LevelFlow, ProgressBelowTheFirstLevelIsReadAsTheFirst) {
    Game game;
    game.settings->setInt("level", -5);
    game.settings->setInt("levelnumber", -3);
    game.boot();
    ASSERT_EQ(game.active(), 1);
    EXPECT_EQ(game.label(), "Level 1");
    UIManager::instance->_won();
    UIManager::instance->next();
    EXPECT_EQ(game.level(), 2);
    EXPECT_EQ(game.levelNumber(), 2);
    game.h.step(2);
    EXPECT_EQ(game.active(), 2);
    EXPECT_EQ(game.label(), "Level 2");
    EXPECT_EQ(game.progression(),
              (Progression{{"start", "Level 1"}, {"complete", "Level 1"}, {"start", "Level 2"}}));
}

TEST(LevelFlow, ProgressAtTheLargestNumberStaysThereInsteadOfWrapping) {
    constexpr int top = std::numeric_limits<int>::max();
    for (int start : {top - 1, top}) {
        SCOPED_TRACE(testing::Message() << "stored " << start);
        Game game;
        game.settings->setInt("level", start);
        game.settings->setInt("levelnumber", start);
        game.boot();
        // From top - 1 both keys go up by one to top. From top they stay, since one more would
        // overflow an int and turn negative.
        UIManager::instance->next();
        EXPECT_EQ(game.level(), top);
        EXPECT_EQ(game.levelNumber(), top);
        // A second store on the same path reads the file, which shows that the capped number was
        // saved and not just held in memory.
        EXPECT_EQ(SettingsStore(game.settings->path()).getInt("levelnumber"), top);
        game.h.step(3); // the random scene, and the boot scene's own load if it was drawn
        EXPECT_GE(game.active(), 1);
        EXPECT_EQ(game.label(), "Level 2147483647");
    }
}

// A level file that does not load: the scene that ran goes on, and the
// player is told on screen which level failed and why.
TEST(LevelFlow, ABrokenLevelFileKeepsTheLastGoodSceneAndSaysSoOnScreen) {
    const std::string broken = R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})";
    // Gives an empty string when no notice is on screen, and "(no text)" when its root exists but
    // holds no text, so the two failures can be told apart. Inactive texts are searched as well.
    auto notice = [](Game& game) -> std::string {
        GameObject* root = game.object(sceneLoadNoticeName);
        if (!root) return "";
        auto texts = root->getComponentsInChildren<Text>(true);
        return texts.empty() ? "(no text)" : texts.front()->text;
    };
    {
        SCOPED_TRACE("at boot");
        Game game;
        // Replaces the good file while the scene list still names it, so the failure comes from
        // loading the level and not from the list.
        game.assets().write("scenes/level1.json", broken);
        game.showNotices = true;
        game.boot();
        // The boot scene has index 0 and goes on running, as its request for level 1 failed.
        EXPECT_EQ(game.active(), 0);
        EXPECT_NE(game.object("Boot"), nullptr);
        std::string text = notice(game);
        EXPECT_NE(text.find("Level 1 could not be loaded"), std::string::npos) << text;
        EXPECT_NE(text.find("/objects/0/components/0/type: unknown component type \"NoSuchThing\""),
                  std::string::npos)
            << text;
        EXPECT_TRUE(game.h.log().contains(LogLevel::Error, "level1.json: /objects/0/components/0/type"));
        EXPECT_EQ(game.scenes->failedLoadCount(), 1);
        // The next scene that loads takes the notice with it.
        game.scenes->loadScene(2);
        game.h.step();
        EXPECT_EQ(game.active(), 2);
        EXPECT_EQ(notice(game), "");
    }
    {
        SCOPED_TRACE("after a win");
        Game game;
        game.assets().write("scenes/level2.json", broken);
        game.showNotices = true;
        game.boot();
        ASSERT_EQ(game.active(), 1);
        UIManager::instance->_won();
        UIManager::instance->next();
        // The load of scene 2 fails at a frame's end, so the level just won remains the active
        // scene and carries the notice.
        game.h.step(2);
        EXPECT_EQ(game.active(), 1);
        EXPECT_NE(game.object("Level1"), nullptr);
        EXPECT_NE(notice(game).find("Level 2 could not be loaded"), std::string::npos) << notice(game);
    }
}

TEST(LevelFlow, PastTheLastSceneNextPicksAnyEarlierSceneAndStillCounts) {
    Game game;
    game.settings->setInt("level", 4);
    game.settings->setInt("levelnumber", 4);
    game.boot();
    ASSERT_EQ(game.active(), 4);
    std::set<int> picked;
    // Enough rounds to see all four scenes: if the draws are even, one given scene is missed with
    // a chance of 0.75 to the power of 40, about 1 in 100,000.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(UIManager::instance);
        // Read before the call, because next raises both keys at once. The stored level starts at
        // 4 and only grows, so each round is past the last scene and draws at random.
        int level = game.level(), number = game.levelNumber();
        UIManager::instance->next();
        EXPECT_EQ(game.level(), level + 1);
        EXPECT_EQ(game.levelNumber(), number + 1);
        game.h.step();
        int index = game.active();
        picked.insert(index);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 3);
        // The boot scene, drawn at random, sends the player on to the last level.
        if (index == 0) {
            // The boot scene needs a frame of its own to ask for the level. The stored level is 5
            // or more by now and is lowered to 4.
            game.h.step();
            EXPECT_EQ(game.active(), 4);
        }
        // The level's first frame, which sets the label and leaves a UIManager ready for the next
        // round.
        game.h.step();
        EXPECT_EQ(game.label(), "Level " + std::to_string(number + 1));
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2, 3}));
}

TEST(LevelFlow, TheScenesTheButtonsLeadToAreReadWhileThePanelShows) {
    Game game;
    game.settings->setInt("level", 2);
    SceneBootOptions options;
    options.sceneList = game.assets().root() / "scenes.json";
    game.scenes = &installSceneManager(game.h.engine(), options);
    // The boot scene has the level it sends to read before the first frame.
    EXPECT_TRUE(game.scenes->isPrepared(2));
    game.h.step();
    ASSERT_EQ(game.active(), 2);
    EXPECT_FALSE(game.scenes->isPrepared(2)); // used by the load
    // From the level's start: NEXT's scene and this one again, for RESTART.
    game.h.step();
    EXPECT_TRUE(game.scenes->isPrepared(3));
    EXPECT_TRUE(game.scenes->isPrepared(2));
    UIManager::instance->restart();
    game.h.step();
    EXPECT_FALSE(game.scenes->isPrepared(2));
    UIManager::instance->_lost();
    EXPECT_TRUE(game.scenes->isPrepared(2));
    EXPECT_TRUE(game.scenes->isPrepared(3));
    UIManager::instance->_won();
    EXPECT_TRUE(game.scenes->isPrepared(3));
    EXPECT_TRUE(game.scenes->isPrepared(2));

    // Past the last scene NEXT draws one at random: the one read ahead is
    // the one it then draws, and the draws are those it made without reading ahead.
    UIManager::instance->next();
    game.h.step(2);
    ASSERT_EQ(game.active(), 3);
    game.settings->setInt("level", 3);
    UIManager::instance->next();
    game.h.step(2);
    ASSERT_EQ(game.active(), 4);
    Random unread = game.h.engine().sessionRandom();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(UIManager::instance);
        const int from = game.active();
        UIManager::instance->_won();
        std::vector<int> ready;
        for (int i = 0; i < game.scenes->sceneCount(); ++i)
            if (game.scenes->isPrepared(i) && i != from) ready.push_back(i);
        const int drawn = unread.range(0, game.scenes->sceneCount() - 1);
        UIManager::instance->next();
        game.h.step();
        EXPECT_EQ(game.active(), drawn);
        if (drawn != from) {
            EXPECT_EQ(ready, std::vector<int>{drawn});
        }
        if (drawn == 0) game.h.step(); // the boot scene sends the player on to the last level
        game.h.step();
    }
}

TEST(LevelFlow, RestartReplaysTheLevelAndLeavesTheStoreAlone) {
    Game game;
    game.settings->setInt("level", 2);
    game.settings->setInt("levelnumber", 5);
    game.boot();
    ASSERT_EQ(game.active(), 2);
    // The whole file is compared before and after, so a restart that rewrote or added a key would
    // be noticed.
    std::string stored = test::readFile(game.settings->path());
    // The scene index is 2 both before and after, so it cannot show a reload. A UIManager with a
    // different id can.
    ObjectId before = UIManager::instance->id();
    UIManager::instance->_lost();
    UIManager::instance->restart();
    game.h.step(2);
    EXPECT_EQ(game.active(), 2);
    EXPECT_FALSE(UIManager::instance->id() == before);
    EXPECT_EQ(game.label(), "Level 5");
    EXPECT_EQ(test::readFile(game.settings->path()), stored);
    EXPECT_EQ(game.progression(),
              (Progression{{"start", "Level 5"}, {"fail", "Level 5"}, {"start", "Level 5"}}));
}

TEST(LevelFlow, WinningShowsTheWinPanelInTheSameFrame) {
    Game game;
    game.boot();
    Component* press = game.pressHandler();
    ASSERT_NE(press, nullptr);
    // Enabled is the component's own flag and holds even though its object is inactive here, so
    // the switch-off below can be seen without running the handler.
    ASSERT_TRUE(press->enabled());
    AudioSource& win = *AudioManager::instance->find("win")->source;

    UIManager::instance->_won();
    EXPECT_TRUE(game.object("UI/win")->activeSelf());
    EXPECT_FALSE(game.object("UI/Level_panel")->activeSelf());
    EXPECT_FALSE(press->enabled());
    EXPECT_TRUE(win.isPlaying());
    // Runs on well after the win, so that a loss panel wrongly set to appear later would have time
    // to show.
    game.h.step(120);
    EXPECT_FALSE(game.object("UI/lost")->activeSelf());
    // Completion is reported by next, not here.
    EXPECT_EQ(game.progression(), (Progression{{"start", "Level 1"}}));
}

TEST(LevelFlow, TheRunningLevelsPressHandlerIsSwitchedOff) {
    // The handler's object is active here, so isActiveAndEnabled can be true; with the default it
    // would be false from the start.
    Game game(4, true);
    game.boot();
    Component* press = game.pressHandler();
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(press->isActiveAndEnabled());
    // The id is kept because the reload destroys the old handler, after which the press pointer
    // must not be used.
    ObjectId first = press->id();
    UIManager::instance->_lost();
    EXPECT_FALSE(press->enabled());
    UIManager::instance->restart();
    game.h.step(2);
    // The replayed level brings a fresh one.
    Component* again = game.pressHandler();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->id() == first);
    EXPECT_TRUE(again->isActiveAndEnabled());
    UIManager::instance->_won();
    EXPECT_FALSE(again->enabled());
}

TEST(LevelFlow, LosingHidesTheLevelPanelAtOnceAndShowsTheLossPanelLater) {
    Game game;
    game.boot();
    Component* press = game.pressHandler();
    AudioSource& lost = *AudioManager::instance->find("lost")->source;
    GameObject* panel = game.object("UI/lost");

    UIManager::instance->_lost();
    EXPECT_FALSE(game.object("UI/Level_panel")->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(press->enabled());
    EXPECT_TRUE(lost.isPlaying());
    EXPECT_EQ(game.progression(), (Progression{{"start", "Level 1"}, {"fail", "Level 1"}}));

    // The two steps bracket the delay: the panel is still hidden after 1.4 seconds and shown by
    // 1.6.
    game.h.stepSeconds(1.4f);
    EXPECT_FALSE(panel->activeSelf());
    game.h.stepSeconds(0.2f);
    EXPECT_TRUE(panel->activeSelf());

    // Every call repeats every step, the report too.
    panel->setActive(false);
    UIManager::instance->_lost();
    EXPECT_EQ(lost.playCount(), 2);
    EXPECT_EQ(game.progression().size(), 3u);
    EXPECT_EQ(game.progression().back(), (std::pair<std::string, std::string>{"fail", "Level 1"}));
    game.h.stepSeconds(1.6f);
    EXPECT_TRUE(panel->activeSelf());
}

TEST(LevelFlow, TheLossPanelWaitsForPlayingTime) {
    Game game;
    game.boot();
    GameObject* panel = game.object("UI/lost");
    UIManager::instance->_lost();
    game.h.time().timeScale = 0; // frozen: the delay does not run
    // Twice the delay in unscaled time, so a timer that ignored the time scale would have shown
    // the panel by now.
    game.h.stepSeconds(3);
    EXPECT_FALSE(panel->activeSelf());
    game.h.time().timeScale = 1;
    game.h.stepSeconds(1.6f);
    EXPECT_TRUE(panel->activeSelf());
}

// Nothing sets the fake's ready flag, so it stays false: the request goes out even when no
// interstitial is reported as loaded.
TEST(LevelFlow, NextAndRestartAskForAnInterstitial) {
    Game game;
    game.boot(); // no start-up delay: ads may show from the first frame
    ASSERT_TRUE(ISManager::instance);
    ASSERT_TRUE(ISManager::instance->canShowAds);
    UIManager::instance->restart();
    EXPECT_EQ(game.ads->count("showInterstitial"), 1);
    // Lets the restarted level load and run, so that next is called on the new UIManager and not
    // on the one being replaced.
    game.h.step(2);
    UIManager::instance->next();
    EXPECT_EQ(game.ads->count("showInterstitial"), 2);
    EXPECT_EQ(game.ads->calls.back(), "showInterstitial");
    EXPECT_TRUE(game.h.log().contains(LogLevel::Info, "CanShowAds @ ShowInterstitialAds"));
}

TEST(LevelFlow, ALevelStartedOnItsOwnGoesOnThroughTheBootScene) {
    // A level played directly (as with --scene) that is the last one.
    Game game(2);
    SceneBootOptions options;
    options.scene = "scenes/level2.json";
    // The analytics file lies in the root of the scratch assets, so its parent folder is where the
    // scene list was written.
    options.sceneList = game.analyticsFile().parent_path() / "scenes.json";
    game.scenes = &installSceneManager(game.h.engine(), options);
    // One step is enough here, as the level is loaded directly without a boot scene before it.
    game.h.step();
    ASSERT_EQ(game.active(), 2);
    UIManager::instance->next(); // "level" 1 is below the last index: the scene after this one does not exist
    // Time for the boot scene to load, for its loader to bring in level 2, and for that level's
    // first frame.
    game.h.step(3);
    EXPECT_EQ(game.active(), 2); // the boot scene routes the stored level 2
    EXPECT_EQ(game.level(), 2);
    EXPECT_FALSE(game.h.log().contains(LogLevel::Error, ""));
}

} // namespace
} // namespace peel
