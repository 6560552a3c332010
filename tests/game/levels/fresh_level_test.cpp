// A level played late in a session plays as in a fresh start: every level's
// winning script, played in one process after the bot has played forty
// levels and with other levels between, wins at the same frame with the same
// coins, the same course at the win and the same progression events as the
// script played from a fresh start.
#include <bit>
#include <cstdint>
#include <sstream>

#include "engine/core/scene.h"
#include "engine/input/input_script.h"
#include "engine/input/scripted_input_backend.h"
#include "engine/services/analytics.h"
#include "game/bot/autoplay_stage.h"
#include "game/services/coin_wallet.h"
#include "level_run.h"

namespace peel::test {
namespace {

const int LevelCount = shippedLevelCount();
constexpr int FramesPerSecond = 60;

// What a level's run shows, counted from the frame the boot scene first runs.
struct LevelOutcome {
    bool won = false;
    uint64_t winFrame = 0;           // the win panel shows
    uint64_t nextFrame = 0;          // NEXT loaded another scene
    int coins = 0;                   // banked by the win
    uint64_t course = 0;             // the level's objects where they stood at the win
    std::vector<std::string> events; // "status label @frame"
    bool operator==(const LevelOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LevelOutcome& o) {
    out << (o.won ? "won" : "not won") << " at " << o.winFrame << ", next at " << o.nextFrame << ", "
        << o.coins << " coins, course " << std::hex << o.course << std::dec << ", events:";
    for (auto& e : o.events)
        out << " [" << e << "]";
    return out;
}

// Every object of the level (the persistent managers left out) by name,
// active flag and world position, bit for bit.
uint64_t courseFingerprint(Scene& scene) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    scene.forEachObject([&](GameObject& go) {
        if (go.persistent()) return;
        for (char c : go.name())
            mix(uint8_t(c));
        mix(go.activeInHierarchy());
        Vec3 p = go.transform().position();
        for (float f : {p.x, p.y, p.z})
            mix(std::bit_cast<uint32_t>(f));
    });
    return h;
}

// Plays the level from the boot scene until its NEXT loads another scene.
// `bootFrame` is the engine frame before the boot scene's first one.
LevelOutcome playLevel(LevelRun& run, uint64_t bootFrame) {
    LevelOutcome o;
    Engine& e = run.engine();
    auto* analytics = e.find<Analytics>();
    auto* store = e.find<SettingsStore>();
    const size_t eventsBefore = run.analytics().size();
    const int coinsBefore = CoinWallet::balance(*store);
    auto* scenes = e.find<SceneManager>();
    const int loads = scenes->loadCount();
    int written = analytics->eventsWritten();
    std::vector<uint64_t> eventFrames;
    auto watch = [&] {
        for (; written < analytics->eventsWritten(); ++written)
            eventFrames.push_back(run.frame() - bootFrame);
    };
    o.won = run.stepUntil(
        [&] {
            watch();
            return run.winShown();
        },
        90 * FramesPerSecond);
    o.winFrame = run.frame() - bootFrame;
    if (o.won) o.course = courseFingerprint(e.scene());
    o.coins = CoinWallet::balance(*store) - coinsBefore;
    // The boot scene and the level make two loads; NEXT makes the third.
    run.stepUntil(
        [&] {
            watch();
            return scenes->loadCount() >= loads + 3;
        },
        10 * FramesPerSecond);
    o.nextFrame = run.frame() - bootFrame;
    run.step();
    watch();
    const auto all = run.analytics();
    for (size_t i = eventsBefore; i < all.size(); ++i)
        o.events.push_back(
            all[i].value("status", "") + " " + all[i].value("label", "") + " @" +
            std::to_string(i - eventsBefore < eventFrames.size() ? eventFrames[i - eventsBefore] : 0));
    return o;
}

InputScript shifted(InputScript script, uint64_t frames) {
    for (auto& entry : script.entries)
        if (entry.frame) *entry.frame += frames;
    return script;
}

TEST(FreshLevel, EveryWinningScriptPlaysLateInASessionAsFromAFreshStart) {
    ASSERT_GT(LevelCount, 0);
    std::vector<LevelOutcome> fresh(size_t(LevelCount + 1));
    for (int n = 1; n <= LevelCount; ++n) {
        LevelRun::Options o;
        o.script = replayOf(n);
        o.storedLevel = n;
        LevelRun run("fresh" + std::to_string(n), o);
        ASSERT_TRUE(run.status().inputOk && run.status().sceneOk);
        // A fresh start loaded the boot scene before its first frame.
        fresh[size_t(n)] = playLevel(run, 0);
        EXPECT_TRUE(fresh[size_t(n)].won) << "level " << n << "'s committed script no longer wins";
    }

    LevelRun::Options o;
    o.autoplay = true;
    LevelRun session("session", o);
    Engine& e = session.engine();
    auto* scenes = e.find<SceneManager>();
    auto* bot = e.find<AutoplayStage>();
    auto* input = e.find<InputStage>();
    ASSERT_TRUE(scenes && bot && input);
    // Forty levels (past the last the game picks levels at random), then
    // every level's script in turn, each after one more level of the bot's.
    ASSERT_TRUE(session.stepUntil([&] { return scenes->loadCount() >= 41; }, 40 * 60 * FramesPerSecond));
    for (int n = LevelCount; n >= 1; --n) {
        SCOPED_TRACE(testing::Message() << "level " << n);
        const int loads = scenes->loadCount();
        bot->setPlaying(e, true);
        ASSERT_TRUE(session.stepUntil([&] { return scenes->loadCount() > loads; }, 60 * FramesPerSecond));
        session.step(7); // into the next level a little
        bot->setPlaying(e, false);
        auto* store = e.find<SettingsStore>();
        store->setInt("level", n);
        store->setInt("levelnumber", n);
        auto script = loadInputScript(replayOf(n));
        ASSERT_TRUE(script.script);
        input->setBackend(std::make_unique<ScriptedInputBackend>(shifted(*script.script, session.frame())));
        const uint64_t bootFrame = session.frame();
        ASSERT_TRUE(scenes->loadNow(e, 0));
        EXPECT_EQ(playLevel(session, bootFrame), fresh[size_t(n)]);
    }
}

} // namespace
} // namespace peel::test
