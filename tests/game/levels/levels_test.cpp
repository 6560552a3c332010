// The shipped courses played from the boot scene the way a player (or the
// bot) plays them: each level's committed winning script reaches the win
// panel and presses NEXT, which moves the stored progress on by one and
// reports the level's start and completion; careless play loses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/physics/box_collider.h"
#include "game/bot/autoplay_stage.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

const int LevelCount = shippedLevelCount();
constexpr int FramesPerSecond = 60;

// A script of its own for a test, in the test's scratch folder.
std::string writeScript(const ScratchFolder& dir, const std::string& name, const std::string& events) {
    const auto file = dir / (name + ".json");
    std::ofstream(file) << "{\"version\": 1, \"events\": [" << events << "]}";
    return file.string();
}

// The progression events in the analytics file, as "status label".
std::vector<std::string> progression(const LevelRun& run) {
    std::vector<std::string> out;
    for (const auto& e : run.analytics())
        if (e.value("event", "") == "progression")
            out.push_back(e.value("status", "") + " " + e.value("label", ""));
    return out;
}

// The level's brick walls along the course, nearest first.
std::vector<GameObject*> walls(const Scene& scene) {
    std::vector<GameObject*> out;
    for (GameObject* go : scene.findGameObjectsWithTag("bricks"))
        out.push_back(go);
    std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
        return a->transform().position().z < b->transform().position().z;
    });
    return out;
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, WinningScriptReachesTheWinPanelAndNextMovesProgressOn) {
    const int n = GetParam();
    LevelRun::Options o;
    o.script = replayOf(n);
    o.storedLevel = n;
    LevelRun run("win" + std::to_string(n), o);
    ASSERT_TRUE(run.status().inputOk) << o.script;
    ASSERT_TRUE(run.status().sceneOk);

    ASSERT_TRUE(run.stepUntil([&] { return run.winShown(); }, 90 * FramesPerSecond))
        << "level " << n << " not won: if the course, the rig or the spiral changed, re-record the script "
        << "(PEELRUN_RECORD_REPLAYS=assets/replays PEELRUN_RECORD_LEVELS=" << n
        << " game_levels_tests --gtest_filter='ReplayTool.*', see docs/making-a-level.md)";
    EXPECT_EQ(run.activeScene(), n);
    EXPECT_FALSE(run.lossShown());
    // The win keeps the progress already (quitting here loses nothing);
    // completion is reported when NEXT is pressed.
    EXPECT_EQ(run.stored("level"), n + 1);
    EXPECT_EQ(run.stored("levelnumber"), n + 1);
    // The level keeps the stars the win panel shows, and the wallet every coin the run took.
    EXPECT_GE(run.ui()->stars(), 1);
    EXPECT_EQ(run.stored("stars" + std::to_string(n)), run.ui()->stars());
    EXPECT_EQ(std::max(0, run.stored("coins")), LevelScore::of(run.engine()).coins());
    const std::string label = "Level " + std::to_string(n);
    EXPECT_EQ(progression(run), (std::vector<std::string>{"start " + label}));

    // The script goes on to press NEXT on the win panel, which counts nothing twice.
    ASSERT_TRUE(run.stepUntil([&] { return run.activeScene() != n; }, 10 * FramesPerSecond));
    run.step(3);
    EXPECT_EQ(run.stored("level"), n + 1);
    EXPECT_EQ(run.stored("levelnumber"), n + 1);
    const auto events = progression(run);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "start " + label);
    EXPECT_EQ(events[1], "complete " + label);
    // The next scene is running and has reported its own start.
    EXPECT_NE(run.activeScene(), n);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "start Level " + std::to_string(n + 1));
}

// Each level's losing script (the bot playing well up to the last wall and
// running into it with its blade up) loses there, late in the course: the
// loss panel, a failure reported, nothing stored.
TEST_P(ShippedLevel, LosingScriptCrashesAtTheLastWallAndStoresNothing) {
    const int n = GetParam();
    LevelRun::Options o;
    o.script = lossReplayOf(n);
    o.storedLevel = n;
    LevelRun run("loss" + std::to_string(n), o);
    ASSERT_TRUE(run.status().inputOk) << o.script;
    ASSERT_TRUE(run.status().sceneOk);
    ASSERT_TRUE(run.stepUntil([&] { return ClickListener::instance.get() != nullptr; }, 10));
    const auto all = walls(run.engine().scene());
    ASSERT_FALSE(all.empty());
    const float lastWall = all.back()->transform().position().z;
    const float wallBefore = all.size() > 1 ? all[all.size() - 2]->transform().position().z : 0.0f;
    ASSERT_TRUE(run.stepUntil([&] { return run.lossShown() || run.winShown(); }, 90 * FramesPerSecond))
        << "level " << n;
    EXPECT_TRUE(run.lossShown()) << "level " << n << " won by its losing script: re-record it "
                                 << "(PEELRUN_RECORD_REPLAYS=assets/replays PEELRUN_RECORD_LEVELS=" << n
                                 << " game_levels_tests --gtest_filter='ReplayTool.*')";
    // Past the wall before the last one, and not past the last: the run
    // ends at the last wall (or what stands just before it).
    const float z = ClickListener::instance->_scrapermovement->transform().position().z;
    EXPECT_GT(z, wallBefore) << "level " << n;
    EXPECT_LT(z, lastWall) << "level " << n;
    EXPECT_EQ(run.stored("level"), n);
    EXPECT_EQ(run.stored("levelnumber"), n);
    // The coins the run took are the player's, and a loss earns no stars.
    EXPECT_EQ(std::max(0, run.stored("coins")), LevelScore::of(run.engine()).coins()) << "level " << n;
    EXPECT_EQ(run.stored("stars" + std::to_string(n)), -1);
    EXPECT_EQ(progression(run), (std::vector<std::string>{"start Level " + std::to_string(n),
                                                          "fail Level " + std::to_string(n)}));
}

INSTANTIATE_TEST_SUITE_P(Courses, ShippedLevel, ::testing::Range(1, LevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// One tap starts the run and the scraper drives into the first wall with
// its blade up: the run is lost, the panel shows 1.5 s after the crash, and
// the failure is reported; nothing is stored.
TEST(CarelessPlay, CrashIntoTheFirstWallLoses) {
    LevelRun::Options o;
    o.storedLevel = 1;
    ScratchFolder scripts;
    o.script =
        writeScript(scripts, "tap", R"({"frame": 3, "type": "mouseButton", "button": 0, "action": "press"})");
    LevelRun play("crash", o);
    ASSERT_TRUE(play.status().inputOk);

    auto failed = [&] {
        for (const auto& e : progression(play))
            if (e.rfind("fail ", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(play.stepUntil(failed, 30 * FramesPerSecond));
    EXPECT_EQ(progression(play), (std::vector<std::string>{"start Level 1", "fail Level 1"}));
    EXPECT_FALSE(play.lossShown());

    // The scraper stopped at the first wall, which still stands.
    ScraperMovement* body =
        ClickListener::instance ? ClickListener::instance->_scrapermovement.get() : nullptr;
    ASSERT_TRUE(body);
    const auto all = walls(play.engine().scene());
    ASSERT_FALSE(all.empty());
    GameObject* wall = all.front();
    EXPECT_TRUE(wall->getComponent<BoxCollider>()->enabled());
    EXPECT_LT(body->transform().position().z, wall->transform().position().z);
    EXPECT_GT(body->transform().position().z, wall->transform().position().z - 3);

    // The loss panel waits 1.5 s.
    play.step(FramesPerSecond * 3 / 2 - 3);
    EXPECT_FALSE(play.lossShown());
    ASSERT_TRUE(play.stepUntil([&] { return play.lossShown(); }, 6));
    EXPECT_FALSE(play.winShown());
    EXPECT_EQ(play.stored("level"), 1);
    EXPECT_EQ(play.stored("levelnumber"), 1);
}

// Holding through two walls: the coil bursts the first, the second stays
// whole and the scraper crashes into it.
TEST(CarelessPlay, OneLongHoldBurstsOnlyTheFirstWall) {
    LevelRun::Options o;
    o.storedLevel = 1;
    ScratchFolder scripts;
    o.script =
        writeScript(scripts, "hold", R"({"frame": 3, "type": "mouseButton", "button": 0, "action": "down"})");
    LevelRun play("hold", o);
    ASSERT_TRUE(play.stepUntil([&] { return play.lossShown(); }, 30 * FramesPerSecond));
    const auto all = walls(play.engine().scene());
    ASSERT_GE(all.size(), 2u);
    GameObject* first = all[0];
    GameObject* second = all[1];
    EXPECT_FALSE(first->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(second->getComponent<BoxCollider>()->enabled());
    const float z = ClickListener::instance->_scrapermovement->transform().position().z;
    EXPECT_LT(z, second->transform().position().z);
    EXPECT_GT(z, first->transform().position().z);
}

// The bot as --autoplay installs it: it wins level 1 from the boot scene and
// clicks NEXT on the win panel through the event system.
TEST(Autoplay, WinsTheFirstLevelAndClicksNext) {
    LevelRun::Options o;
    o.autoplay = true;
    LevelRun run("bot", o);
    ASSERT_TRUE(run.stepUntil([&] { return run.winShown(); }, 60 * FramesPerSecond));
    EXPECT_EQ(run.activeScene(), 1);
    ASSERT_TRUE(run.stepUntil([&] { return run.activeScene() == 2; }, 5 * FramesPerSecond));
    run.step(3);
    EXPECT_EQ(run.stored("level"), 2);
    EXPECT_EQ(run.stored("levelnumber"), 2);
    EXPECT_EQ(progression(run),
              (std::vector<std::string>{"start Level 1", "complete Level 1", "start Level 2"}));
}

// From an empty settings file the bot plays the whole game, level after
// level, without a single loss.
TEST(Autoplay, PlaysThroughEveryLevel) {
    LevelRun::Options o;
    o.autoplay = true;
    LevelRun run("bot-all", o);
    const std::string last = "complete Level " + std::to_string(LevelCount);
    auto done = [&] {
        const auto events = progression(run);
        return !events.empty() && (events.back() == last || events.back().rfind("fail ", 0) == 0);
    };
    ASSERT_TRUE(run.stepUntil(done, LevelCount * 40 * FramesPerSecond));
    std::vector<std::string> expected;
    for (int n = 1; n <= LevelCount; ++n) {
        expected.push_back("start Level " + std::to_string(n));
        expected.push_back("complete Level " + std::to_string(n));
    }
    EXPECT_EQ(progression(run), expected);
    EXPECT_EQ(run.stored("level"), LevelCount + 1);
    EXPECT_EQ(run.stored("levelnumber"), LevelCount + 1);
}

// After a loss the bot presses REPLAY: the same level loads again and nothing is stored.
TEST(Autoplay, ClicksReplayAfterALoss) {
    LevelRun::Options o;
    o.autoplay = true;
    o.storedLevel = 1;
    LevelRun run("bot-loss", o);
    ASSERT_TRUE(run.stepUntil([&] { return UIManager::instance && ClickListener::instance; }, 10));
    // Hold the scraper's press handling off: the run drives into the wall.
    run.step(5);
    ClickListener::instance->_input = false;
    ClickListener::instance->canscrap = true;
    ASSERT_TRUE(run.stepUntil([&] { return run.lossShown(); }, 30 * FramesPerSecond));
    UIManager* lostIn = run.ui();
    ASSERT_TRUE(run.stepUntil([&] { return run.ui() != lostIn && run.ui(); }, 5 * FramesPerSecond));
    EXPECT_EQ(run.activeScene(), 1);
    EXPECT_EQ(run.stored("level"), 1);
    EXPECT_EQ(run.stored("levelnumber"), 1);
}

// The same replay through the peelrun program itself, as in the docs.
TEST(Binary, HeadlessReplayOfLevelOneWinsAndMovesOn) {
    LevelRun::Options o;
    o.storedLevel = 1;
    LevelRun setup("binary", o);
    const auto settings = setup.folder() / "settings.json";
    const auto analytics = setup.folder() / "analytics.jsonl";
    const std::string cmd = std::string("ALSOFT_DRIVERS=null \"") + PEELRUN_BINARY +
                            "\" --headless --dt 0.016666666666666666 --frames 1300 --input \"" + replayOf(1) +
                            "\" --settings \"" + settings.string() + "\" --analytics \"" +
                            analytics.string() + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(setup.stored("level"), 2);
    EXPECT_EQ(setup.stored("levelnumber"), 2);
    EXPECT_EQ(progression(setup),
              (std::vector<std::string>{"start Level 1", "complete Level 1", "start Level 2"}));
}

} // namespace
} // namespace peel::test
