// Long bot sessions: memory stays flat over a long session, and no seed
// leaves a level stuck (every run keeps producing progression events).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "level_run.h"

namespace peel::test {
namespace {

constexpr int FramesPerSecond = 60;

// The resident memory of this process, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

TEST(Endurance, MemoryStaysFlatOverAHundredThousandFramesOfPlay) {
    // About 28 minutes of play across the levels, sampled every 500 frames.
    // It starts at the last five levels, the longest courses, and goes on into
    // the levels that follow the last: the first tenth already holds scenes as
    // large as any that come later, so growth is what play leaves behind.
    constexpr int Frames = 100000, Every = 500;
    LevelRun::Options o;
    o.autoplay = true;
    o.storedLevel = std::max(1, shippedLevelCount() - 4);
    LevelRun run("soak", o);
    ASSERT_TRUE(run.status().sceneOk);
    std::vector<double> samples;
    for (int f = 0; f < Frames; f += Every) {
        run.step(Every);
        samples.push_back(residentBytes());
    }
    // The highest sample of the first tenth against that of the last.
    const size_t tenth = samples.size() / 10;
    const double first = *std::max_element(samples.begin(), samples.begin() + tenth);
    const double last = *std::max_element(samples.end() - tenth, samples.end());
    const double mb = 1024.0 * 1024.0;
    std::printf("resident memory: first tenth %.1f MB, last tenth %.1f MB, growth %+.2f MB over %d frames\n",
                first / mb, last / mb, (last - first) / mb, Frames);
    EXPECT_LT(last - first, 2 * mb);
    // The bot was playing all along, not waiting on a panel.
    int completed = 0;
    for (const auto& e : run.analytics())
        completed += e.value("status", "") == "complete";
    EXPECT_GT(completed, 20);
}

class NoStall : public ::testing::TestWithParam<uint32_t> {};

TEST_P(NoStall, EverySeedKeepsProgressing) {
    // 30,000 frames (500 s of play): the bot wins, loses and replays, and no
    // gap between progression events (nor before the end) passes 60 s.
    constexpr int Frames = 30000;
    LevelRun::Options o;
    o.autoplay = true;
    o.seed = GetParam();
    LevelRun run("stall" + std::to_string(GetParam()), o);
    ASSERT_TRUE(run.status().sceneOk);
    run.step(Frames);
    double last = 0, longest = 0, longestAt = 0;
    int events = 0;
    auto gap = [&](double t) {
        if (t - last > longest) longest = t - last, longestAt = last;
        last = t;
    };
    for (const auto& e : run.analytics()) {
        if (e.value("event", "") != "progression") continue;
        ++events;
        gap(e.value("time", 0.0));
    }
    gap(double(Frames) / FramesPerSecond);
    EXPECT_GT(events, 10);
    EXPECT_LE(longest, 60.0) << "no progression for " << longest << " s after " << longestAt << " s";
}

// 41 to 70 holds seeds whose runs once stalled (a scraper caught on a seam,
// wedged bricks); any thirty seeds should pass.
INSTANTIATE_TEST_SUITE_P(Seeds, NoStall, ::testing::Range(41u, 71u));

} // namespace
} // namespace peel::test
