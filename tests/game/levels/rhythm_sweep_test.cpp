// The courses need the player's eyes: a blind rhythm (hold for H seconds,
// let go for R seconds, again and again from the first press) wins no more
// than a quarter of the levels from level 3 on, for any rhythm of the grid:
// holds from 0.3 s to 4 s a tenth apart, releases from a single frame (a
// flick of the thumb) and three frames (a quick re-tap) to 0.6 s. Each hold
// is a test of its own, so the sweep runs in parallel.
// A player who only reacts (holds, and lets go for a moment when a wall
// breaks) wins most of them. PEELRUN_RHYTHM_TABLE=1 prints which levels each
// rhythm, and the reacting player, wins;
// PEELRUN_RHYTHM_LEVEL="N M ..." plays those levels only.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

constexpr int FirstJudgedLevel = 3;
// At 5 units a second no course outlasts this.
constexpr int FrameLimit = 60 * 60;

// Releases in frames at 60 a second: 1/60 s, 3/60 s, then 0.1 s to 0.6 s.
const int ReleaseFrames[] = {1, 3, 6, 12, 18, 27, 36};

enum class Outcome { Finished, Crashed, TimedOut };

struct Result {
    Outcome outcome = Outcome::TimedOut;
    float z = 0; // where the scraper ended
};

// Plays level `n` blind: the press follows the rhythm from frame 1 on,
// until the scraper crashes or reaches the finish.
Result playBlind(int n, int holdFrames, int releaseFrames) {
    LevelRun::Options o;
    o.storedLevel = n;
    LevelRun run("rhythm", o);
    Result result;
    if (!run.status().sceneOk) return result;
    auto* input = run.engine().find<InputStage>();
    const int cycle = holdFrames + releaseFrames;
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

// The walls whose colliders still stand.
int standingWalls(Engine& engine) {
    int n = 0;
    for (GameObject* go : engine.scene().findGameObjectsWithTag("bricks"))
        if (auto* box = go->getComponent<BoxCollider>(); box && box->enabled()) ++n;
    return n;
}

// Plays level `n` as a player who only reacts: hold from the start, and when
// a wall bursts let go for `releaseFrames` and hold again.
Outcome playReacting(int n, int releaseFrames) {
    LevelRun::Options o;
    o.storedLevel = n;
    LevelRun run("reacting", o);
    if (!run.status().sceneOk) return Outcome::TimedOut;
    auto* input = run.engine().find<InputStage>();
    if (!input) return Outcome::TimedOut;
    int walls = -1, released = 0;
    bool down = false;
    for (int frame = 0; frame < FrameLimit; ++frame) {
        const bool want = frame >= 1 && released == 0;
        if (want != down) input->inject(InputEvent::mouseButton(0, want));
        down = want;
        run.step();
        if (released > 0) --released;
        ClickListener* listener = ClickListener::instance.get();
        ScraperMovement* body = listener ? listener->_scrapermovement.get() : nullptr;
        if (!body || frame < 2) continue;
        const int now = standingWalls(run.engine());
        if (walls >= 0 && now < walls) released = releaseFrames;
        walls = now;
        if (!body->enabled()) return Outcome::Crashed;
        if (body->velocity == Vec3(0)) return Outcome::Finished;
    }
    return Outcome::TimedOut;
}

// Eyes are enough: a player who only holds and lets go for a moment when the
// wall ahead breaks wins most levels at the first try.
TEST(ReactingPlayer, WinsMostLevels) {
    const int last = shippedLevelCount();
    ASSERT_GE(last, 1);
    for (int releaseFrames : {3, 6}) {
        std::string lost;
        int won = 0;
        for (int n = 1; n <= last; ++n) {
            const Outcome r = playReacting(n, releaseFrames);
            ASSERT_NE(r, Outcome::TimedOut) << "level " << n;
            if (r == Outcome::Finished)
                ++won;
            else
                lost += " " + std::to_string(n);
        }
        if (std::getenv("PEELRUN_RHYTHM_TABLE"))
            std::printf("reacting, letting go for %d frames: %d of %d won, lost:%s\n", releaseFrames, won,
                        last, lost.c_str());
        EXPECT_GE(4 * won, 3 * last) << "letting go for " << releaseFrames << " frames loses levels" << lost;
    }
}

// Holds in tenths of a second.
// The levels PEELRUN_RHYTHM_LEVEL names, or none (all of them).
std::set<int> onlyLevels() {
    std::set<int> out;
    if (const char* only = std::getenv("PEELRUN_RHYTHM_LEVEL")) {
        std::istringstream in(only);
        for (int n; in >> n;)
            out.insert(n);
    }
    return out;
}

class BlindRhythm : public ::testing::TestWithParam<int> {};

TEST_P(BlindRhythm, WinsAtMostAQuarterOfTheLevels) {
    const int holdFrames = GetParam() * 6;
    const float hold = GetParam() / 10.0f;
    const int last = shippedLevelCount();
    ASSERT_GT(last, FirstJudgedLevel);
    const int judged = last - FirstJudgedLevel + 1;
    const bool table = std::getenv("PEELRUN_RHYTHM_TABLE") != nullptr;
    const std::set<int> only = onlyLevels();
    for (int releaseFrames : ReleaseFrames) {
        const float release = releaseFrames / 60.0f;
        std::vector<int> won;
        for (int n = FirstJudgedLevel; n <= last; ++n) {
            if (!only.empty() && !only.count(n)) continue;
            const Result r = playBlind(n, holdFrames, releaseFrames);
            ASSERT_NE(r.outcome, Outcome::TimedOut)
                << "level " << n << " neither won nor lost: the scraper is held up at z = " << r.z
                << " (hold " << hold << " s, release " << release << " s)";
            if (r.outcome == Outcome::Finished) won.push_back(n);
        }
        std::string list;
        for (int n : won)
            list += " " + std::to_string(n);
        if (table)
            std::printf("hold %.1f release %.3f: %zu of %d won:%s\n", hold, release, won.size(), judged,
                        list.c_str());
        EXPECT_LE(4 * int(won.size()), judged)
            << "hold " << hold << " s, release " << release << " s wins levels" << list;
    }
}

// 38 holds (0.3 s to 4 s) by seven releases.
INSTANTIATE_TEST_SUITE_P(Grid, BlindRhythm, ::testing::Range(3, 41),
                         [](const auto& info) { return "Hold" + std::to_string(info.param) + "tenths"; });

} // namespace
} // namespace peel::test
