// Tool mode, not a regular test: with PEELRUN_RECORD_REPLAYS=DIR set, the
// bot plays every level from the boot scene (the settings file starting at
// that level) and its input is recorded into DIR/levelN.json, ready to be
// committed under assets/replays/; then it plays the level again, running
// into the last wall on purpose, into DIR/levelN_loss.json.
// PEELRUN_RECORD_LEVELS="3 5" limits it to some levels. Without the variable
// the test is skipped.
#include <cstdlib>
#include <sstream>

#include "game/bot/autoplay_stage.h"
#include "level_run.h"

namespace peel::test {
namespace {

const int LevelCount = shippedLevelCount();
constexpr int FrameLimit = 60 * 90;

TEST(ReplayTool, BotRecordsAWinningScriptPerLevel) {
    const char* dir = std::getenv("PEELRUN_RECORD_REPLAYS");
    if (!dir) GTEST_SKIP() << "set PEELRUN_RECORD_REPLAYS=DIR to record the bot's winning scripts";
    std::vector<int> levels;
    if (const char* only = std::getenv("PEELRUN_RECORD_LEVELS")) {
        std::istringstream in(only);
        for (int n; in >> n;)
            levels.push_back(n);
    } else {
        for (int n = 1; n <= LevelCount; ++n)
            levels.push_back(n);
    }
    std::filesystem::create_directories(dir);
    for (int n : levels) {
        const std::string out = std::string(dir) + "/level" + std::to_string(n) + ".json";
        bool won = false;
        uint64_t frames = 0;
        {
            LevelRun::Options o;
            o.autoplay = true;
            o.clickThroughInput = true;
            o.record = out;
            o.storedLevel = n;
            LevelRun run("record" + std::to_string(n), o);
            EXPECT_TRUE(run.status().sceneOk);
            bool lost = false;
            won = run.stepUntil(
                      [&] {
                          lost = lost || run.lossShown();
                          return run.winShown() || lost;
                      },
                      FrameLimit) &&
                  run.winShown();
            // Let the bot press next, as the committed script will.
            if (won) run.stepUntil([&] { return run.activeScene() != n; }, 300);
            frames = run.frame();
            if (!won)
                for (const auto& line : run.log().lines())
                    std::printf("  %s\n", line.text.c_str());
        }
        std::printf("level %d: %s after %llu frames -> %s\n", n, won ? "won" : "NOT won",
                    (unsigned long long)frames, out.c_str());
        EXPECT_TRUE(won) << "level " << n;

        const std::string lossOut = std::string(dir) + "/level" + std::to_string(n) + "_loss.json";
        bool lost = false;
        {
            LevelRun::Options o;
            o.autoplay = true;
            o.clickThroughInput = true;
            o.missLastWall = true;
            o.record = lossOut;
            o.storedLevel = n;
            LevelRun run("record_loss" + std::to_string(n), o);
            lost = run.stepUntil([&] { return run.winShown() || run.lossShown(); }, FrameLimit) &&
                   run.lossShown();
            frames = run.frame();
        }
        std::printf("level %d: %s after %llu frames -> %s\n", n, lost ? "lost" : "NOT lost",
                    (unsigned long long)frames, lossOut.c_str());
        EXPECT_TRUE(lost) << "level " << n;
    }
}

// PEELRUN_SHOOT="LEVEL FRAME FILE": the bot plays LEVEL in a window (use
// SDL_VIDEODRIVER=offscreen) and frame FRAME is written to FILE as a PNG.
TEST(ReplayTool, BotScreenshot) {
    const char* request = std::getenv("PEELRUN_SHOOT");
    if (!request) GTEST_SKIP() << "set PEELRUN_SHOOT=\"LEVEL FRAME FILE\" for a screenshot of the bot's run";
    std::istringstream in(request);
    int level = 1;
    uint64_t frame = 1;
    std::string file;
    in >> level >> frame >> file;
    LevelRun::Options o;
    o.autoplay = true;
    o.storedLevel = level;
    o.window = true;
    if (const char* script = std::getenv("PEELRUN_SHOOT_SCRIPT")) {
        o.autoplay = false;
        o.script = script;
    }
    // PEELRUN_SHOOT_SCENE: start from this scene file instead of the boot scene.
    if (const char* scene = std::getenv("PEELRUN_SHOOT_SCENE")) o.scene = scene;
    LevelRun run("shoot", o);
    requestScreenshot(run.engine(), file, frame);
    run.step(int(frame) + 1);
}

} // namespace
} // namespace peel::test
