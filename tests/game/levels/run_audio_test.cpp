// What a player hears: a short course is played in real time through
// OpenAL's wave driver (which writes the mix to a file), once won and once
// crashed, and the recording is searched for each sound by its spectrum or
// its envelope: the music's bass line, the engine's hum, a coin's chime, the
// win jingle and the crash. The driver is chosen when OpenAL starts, so the
// run happens in a child process of this test program.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/scene/asset_paths.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Frames of the run at 60 a second: hold from the start through the wall
// (the coins come first), let go and drive to the finish; after the win the
// level is started again and a tap sends the scraper into the wall.
constexpr int ReleaseFrame = 150;
constexpr int RestartFrame = 590;
constexpr int TapFrame = 600;
constexpr int LastFrame = 820;

json coin(const std::string& id, float z) {
    return {
        {"template", "templates/game/coin.json"},
        {"id", id},
        {"position", {0, 1.5, z}},
        {"overrides",
         {{"coinPickup",
           {{"fields", {{"movepoint", {{"ref", "coinSink"}}}, {"cointext", {{"ref", "ui/cointext"}}}}}}}}}};
}

// Coins, a wall and the finish within eighteen units.
json course() {
    json objects = json::array({
        {{"template", "templates/game/managers.json"}, {"id", "managers"}},
        {{"template", "templates/game/level_ui.json"}, {"id", "ui"}},
        {{"template", "templates/game/scraper_rig.json"},
         {"id", "rig"},
         {"overrides", {{"finishView", {{"position", {6.2, 2.6, 14.7}}}}}}},
        {{"id", "coinSink"}, {"name", "CoinSink"}, {"position", {0, 220, 18}}},
        {{"template", "templates/game/ground.json"},
         {"id", "ground"},
         {"position", {0, 0, 10}},
         {"scale", {1, 1, 6}}},
        {{"template", "templates/game/brick_wall.json"}, {"id", "wall"}, {"position", {0, 0, 12}}},
        {{"template", "templates/game/marker_endpoint.json"}, {"id", "endpoint"}, {"position", {0, 0, 18}}},
    });
    for (int i = 0; i < 4; ++i)
        objects.push_back(coin("coin" + std::to_string(i), 4.0f + 1.5f * float(i)));
    return {{"objects", objects}};
}

std::string childDir() {
    const char* p = std::getenv("PEEL_RUN_AUDIO_CHILD");
    return p ? p : "";
}

// The child: plays the course at the speed of the clock, so that the wave
// driver (which mixes in real time) hears every sound when the game plays it,
// and writes down when that was.
TEST(RunAudioChild, PlaysTheCourseInRealTime) {
    if (childDir().empty()) GTEST_SKIP() << "run by RunAudio.EverySoundOfARunIsHeard";
    const fs::path dir = childDir();
    std::ofstream(dir / "course.json") << course().dump();
    std::ofstream(dir / "input.json")
        << json{{"version", 1},
                {"events",
                 {{{"frame", 3}, {"type", "mouseButton"}, {"button", 0}, {"action", "down"}},
                  {{"frame", ReleaseFrame}, {"type", "mouseButton"}, {"button", 0}, {"action", "up"}},
                  {{"frame", TapFrame}, {"type", "mouseButton"}, {"button", 0}, {"action", "press"}}}}}
               .dump();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point opened = Clock::now(); // the device opens as the platform starts
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    LevelRun::Options o;
    o.scene = (dir / "course.json").string();
    o.script = (dir / "input.json").string();
    o.sound = true;
    LevelRun run("audio", o);
    ASSERT_TRUE(run.status().sceneOk && run.status().inputOk);

    json events = json::object({{"coins", json::array()}});
    int coins = 0;
    bool won = false, crashed = false;
    for (int frame = 1; frame <= LastFrame; ++frame) {
        if (frame == RestartFrame && run.ui()) run.ui()->restart();
        run.step();
        const int collected = LevelScore::of(run.engine()).coins();
        if (collected > coins && frame < RestartFrame) events["coins"].push_back(now());
        coins = collected;
        if (!won && run.winShown()) {
            won = true;
            events["win"] = now();
        }
        ScraperMovement* body =
            ClickListener::instance ? ClickListener::instance->_scrapermovement.get() : nullptr;
        if (frame > TapFrame && !crashed && body && !body->enabled()) {
            crashed = true;
            events["crash"] = now();
        }
        events["end"] = now();
        std::this_thread::sleep_until(opened + std::chrono::microseconds(int64_t(frame * 1e6 / 60)));
    }
    std::ofstream(dir / "events.json") << events.dump();
    EXPECT_TRUE(won);
    EXPECT_TRUE(crashed);
}

// The recording, mono.
struct Recording {
    std::vector<float> samples;
    double rate = 44100;

    size_t at(double seconds) const {
        return std::min(samples.size(), size_t(std::max(0.0, seconds) * rate));
    }
    // The strength of one frequency over `length` seconds from `start` (Hann window).
    double tone(double start, double length, double hz) const {
        const size_t from = at(start), n = at(start + length) - from;
        if (n < 16) return 0;
        const double k = 2 * std::cos(2 * M_PI * hz / rate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            const double s = samples[from + i] * w + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) * 4 / double(n);
    }
    // A tone that stands out: louder than `floor` and `ratio` times its neighbours `apart` Hz away.
    bool stands(double start, double length, double hz, double apart, double ratio, double floor) const {
        const double peak = tone(start, length, hz);
        const double side = 0.5 * (tone(start, length, hz - apart) + tone(start, length, hz + apart));
        return peak > floor && peak > ratio * side;
    }
    double rms(double start, double length) const {
        const size_t from = at(start), to = at(start + length);
        double sq = 0;
        for (size_t i = from; i < to; ++i)
            sq += double(samples[i]) * samples[i];
        return to > from ? std::sqrt(sq / double(to - from)) : 0;
    }
};

// Whether any window of `length`, stepped by `hop`, from `from` to `to` passes.
template <class F> bool anyWindow(double from, double to, double length, double hop, F&& test) {
    for (double t = from; t + length <= to; t += hop)
        if (test(t)) return true;
    return false;
}
template <class F> int countWindows(double from, double to, double length, double hop, F&& test) {
    int n = 0;
    for (double t = from; t + length <= to; t += hop)
        n += test(t) ? 1 : 0;
    return n;
}

TEST(RunAudio, EverySoundOfARunIsHeard) {
    ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const fs::path wav = dir / "run.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nfrequency = 44100\n[wave]\nfile = "
                        << wav.string() << "\n";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + conf.string() + " PEEL_RUN_AUDIO_CHILD=" + dir.string() + " \"" +
        self + "\" --gtest_filter=RunAudioChild.* > \"" + (dir / "child.log").string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << std::ifstream(dir / "child.log").rdbuf();

    std::string error;
    auto heard = loadAudioFile(wav, error);
    if (!heard || heard->samples() < 44100) GTEST_SKIP() << "the wave driver wrote nothing: " << error;
    Recording r;
    r.rate = heard->frequency;
    for (size_t i = 0; i < heard->data.size(); i += size_t(heard->channels))
        r.samples.push_back(heard->data[i]);
    const json events = json::parse(std::ifstream(dir / "events.json"));
    const double win = events.at("win"), crash = events.at("crash"), end = events.at("end");
    ASSERT_FALSE(events.at("coins").empty());
    const double firstCoin = events["coins"][0];
    const double released = ReleaseFrame / 60.0, restarted = RestartFrame / 60.0;

    // The music's bass line: its C2 in the first bar of the loop and its A2 in the second.
    const auto bass = [&](double hz) {
        return countWindows(0.3, end, 0.5, 0.25, [&](double t) { return r.stands(t, 0.5, hz, 12, 4, 0.01); });
    };
    EXPECT_GE(bass(65.41), 3) << "the music's C2";
    EXPECT_GE(bass(110.0), 3) << "the music's A2";

    // The hum: 46 Hz while the scraper drives with its blade up, higher while it peels.
    const auto hum = [&](double from, double to, double hz) {
        return anyWindow(from, to, 0.5, 0.1, [&](double t) { return r.stands(t, 0.5, hz, 9, 4, 0.01); });
    };
    EXPECT_TRUE(hum(0.4, released - 0.2, 46 * 1.25)) << "the hum while peeling";
    EXPECT_TRUE(hum(released + 0.2, win - 4.8, 46)) << "the hum while driving";
    EXPECT_TRUE(hum(TapFrame / 60.0 + 0.2, crash, 46)) << "the hum after the restart";

    // A coin's chime: its E6 (1318.5 Hz, a little higher or lower each time).
    const auto chime = [&](double from, double to) {
        return anyWindow(from, to, 0.12, 0.03, [&](double t) {
            for (double hz = 1220; hz <= 1420; hz += 10)
                if (r.stands(t, 0.12, hz, 60, 5, 0.02)) return true;
            return false;
        });
    };
    EXPECT_TRUE(chime(firstCoin - 0.2, firstCoin + 0.7)) << "the coin at " << firstCoin << " s";
    EXPECT_FALSE(chime(released + 0.3, win - 4.9)) << "no chime where no coin is collected";

    // The win jingle: its long C6 (1046.5 Hz) for at least three tenths of a second.
    const auto jingle = [&](double from, double to) {
        return countWindows(from, to, 0.1, 0.1,
                            [&](double t) { return r.stands(t, 0.1, 1046.5, 60, 5, 0.02); });
    };
    EXPECT_GE(jingle(win, win + 1.3), 3) << "the jingle after " << win << " s";
    // A coin's B5 sung a few hundredths high (its pitch varies by up to 7.5 %)
    // can pass for the jingle's C6 over one window; the jingle holds it for three.
    EXPECT_LT(jingle(0.3, win - 0.2), 3) << "no jingle before the win";

    // The crash: a burst several times louder than the driving just before it.
    const double before = r.rms(crash - 0.8, 0.6);
    const auto burst = [&](double from, double to) {
        return anyWindow(from, to, 0.05, 0.01, [&](double t) { return r.rms(t, 0.05) > 2.5 * before; });
    };
    EXPECT_TRUE(burst(crash - 0.15, crash + 0.4))
        << "the crash at " << crash << " s (" << before << " before)";
    EXPECT_GT(restarted, win);
}

} // namespace
} // namespace peel::test
