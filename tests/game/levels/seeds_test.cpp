// The seed changes looks only (dust, debris, sounds, the parts thrown about
// in a crash): under every seed each shipped level's winning script wins and
// its losing script loses, with the scraper stopping at the same frame and
// the same place and the same coins taken as under the default seed.
#include <string>

#include "game/scraper/click_listener.h"
#include "game/scraper/coins.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

const int LevelCount = shippedLevelCount();
constexpr int FramesPerSecond = 60;
// The default seed first: the others are held against it.
constexpr uint32_t Seeds[] = {1, 2, 3, 4, 5, 6};

// Where and when the scraper stopped (at the finish, or where it crashed:
// what its wreck does after that is looks), when the panel showed and the
// coins the run took.
struct Ending {
    bool won = false, lost = false;
    uint64_t stopFrame = 0, panelFrame = 0;
    int coins = 0;
    Vec3 stoppedAt{0};
};

ScraperMovement* scraperOf() {
    ClickListener* listener = ClickListener::instance.get();
    return listener ? listener->_scrapermovement.get() : nullptr;
}

Ending play(const std::string& script, int level, uint32_t seed) {
    LevelRun::Options o;
    o.script = script;
    o.storedLevel = level;
    o.seed = seed;
    LevelRun run("level" + std::to_string(level) + "seed" + std::to_string(seed), o);
    Ending e;
    EXPECT_TRUE(run.status().inputOk) << script;
    EXPECT_TRUE(run.status().sceneOk);
    run.stepUntil(
        [&] {
            ScraperMovement* body = scraperOf();
            return body && run.frame() > 3 && body->velocity == Vec3(0);
        },
        90 * FramesPerSecond);
    e.stopFrame = run.frame();
    if (ScraperMovement* body = scraperOf()) e.stoppedAt = body->transform().position();
    run.stepUntil([&] { return run.winShown() || run.lossShown(); }, 20 * FramesPerSecond);
    e.won = run.winShown();
    e.lost = run.lossShown();
    e.panelFrame = run.frame();
    e.coins = coins::collectedInLevel(run.engine());
    return e;
}

class EverySeed : public ::testing::TestWithParam<int> {};

TEST_P(EverySeed, WinningScriptWinsAndLosingScriptLosesTheSameWay) {
    const int n = GetParam();
    for (const bool winning : {true, false}) {
        const std::string script = winning ? replayOf(n) : lossReplayOf(n);
        SCOPED_TRACE(script);
        Ending first;
        for (const uint32_t seed : Seeds) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const Ending e = play(script, n, seed);
            EXPECT_EQ(e.won, winning) << "level " << n;
            EXPECT_EQ(e.lost, !winning) << "level " << n;
            if (seed == Seeds[0]) {
                first = e;
                continue;
            }
            // Not only the same verdict: the same run.
            EXPECT_EQ(e.stopFrame, first.stopFrame) << "level " << n;
            EXPECT_EQ(e.stoppedAt, first.stoppedAt) << "level " << n;
            EXPECT_EQ(e.panelFrame, first.panelFrame) << "level " << n;
            EXPECT_EQ(e.coins, first.coins) << "level " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, EverySeed, ::testing::Range(1, LevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace
} // namespace peel::test
