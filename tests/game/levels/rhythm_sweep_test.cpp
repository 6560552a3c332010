// The courses need the player's eyes: a blind rhythm (hold for H seconds,
// let go for R seconds, again and again from the first press) wins no more
// than a quarter of the levels from level 3 on, for any rhythm of the grid.
// PEELRUN_RHYTHM_TABLE=1 prints which levels each rhythm wins;
// PEELRUN_RHYTHM_LEVEL=N plays level N only.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

constexpr int FirstJudgedLevel = 3;
// At 5 units a second no course outlasts this.
constexpr int FrameLimit = 60 * 45;

const float Releases[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};

enum class Outcome { Finished, Crashed, TimedOut };

struct Result {
    Outcome outcome = Outcome::TimedOut;
    float z = 0; // where the scraper ended
};

// Plays level `n` blind: the press follows the rhythm from frame 1 on,
// until the scraper crashes or reaches the finish.
Result playBlind(int n, float hold, float release) {
    LevelRun::Options o;
    o.storedLevel = n;
    LevelRun run("rhythm", o);
    Result result;
    if (!run.status().sceneOk) return result;
    auto* input = run.engine().find<InputStage>();
    const int holdFrames = int(hold * 60 + 0.5f), cycle = holdFrames + int(release * 60 + 0.5f);
    bool down = false;
    for (int frame = 0; frame < FrameLimit; ++frame) {
        const bool want = frame >= 1 && (frame - 1) % cycle < holdFrames;
        if (want != down && input) input->inject(InputEvent::mouseButton(0, want));
        down = want;
        run.step();
        ClickListener* listener = ClickListener::instance.get();
        ScraperMovement* body = listener ? listener->_scrapermovement.get() : nullptr;
        if (!body || frame < 2) continue;
        result.z = body->transform().position().z;
        if (!body->enabled()) return {Outcome::Crashed, result.z};
        // Only the finish stops a scraper that is still whole.
        if (body->velocity == Vec3(0)) return {Outcome::Finished, result.z};
    }
    return result;
}

class BlindRhythm : public ::testing::TestWithParam<float> {};

TEST_P(BlindRhythm, WinsAtMostAQuarterOfTheLevels) {
    const float hold = GetParam();
    const int last = shippedLevelCount();
    ASSERT_GT(last, FirstJudgedLevel);
    const int judged = last - FirstJudgedLevel + 1;
    const bool table = std::getenv("PEELRUN_RHYTHM_TABLE") != nullptr;
    for (float release : Releases) {
        std::vector<int> won;
        for (int n = FirstJudgedLevel; n <= last; ++n) {
            if (const char* only = std::getenv("PEELRUN_RHYTHM_LEVEL"); only && std::atoi(only) != n)
                continue;
            const Result r = playBlind(n, hold, release);
            ASSERT_NE(r.outcome, Outcome::TimedOut)
                << "level " << n << " neither won nor lost: the scraper is held up at z = " << r.z
                << " (hold " << hold << " s, release " << release << " s)";
            if (r.outcome == Outcome::Finished) won.push_back(n);
        }
        std::string list;
        for (int n : won)
            list += " " + std::to_string(n);
        if (table)
            std::printf("hold %.1f release %.1f: %zu of %d won:%s\n", hold, release, won.size(), judged,
                        list.c_str());
        EXPECT_LE(4 * int(won.size()), judged)
            << "hold " << hold << " s, release " << release << " s wins levels" << list;
    }
}

// Seven holds by five releases: 35 rhythms.
INSTANTIATE_TEST_SUITE_P(Grid, BlindRhythm, ::testing::Values(0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f),
                         [](const auto& info) {
                             return "Hold" + std::to_string(int(info.param * 10)) + "tenths";
                         });

} // namespace
} // namespace peel::test
