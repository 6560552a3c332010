/*
 * Drives the services that stand between the game and a platform: vibration, network status, the
 * Android call bridge and the installer that puts the services into an engine. Where a device or a
 * network would answer, the tests supply the answer through setRumble or force, or read back the
 * recorded calls. The harness provides the clock whose frame number is stamped on each vibration
 * request.
 */
#include <gtest/gtest.h>

#include "engine/services/advertising.h"
#include "engine/services/analytics.h"
#include "engine/services/android_bridge.h"
#include "engine/services/camera_shake.h"
#include "engine/services/haptics.h"
#include "engine/services/reachability.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/services/thread_pool.h"
#include "engine/services/tween.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(Haptics, EveryRequestIsRecordedAndRumblesWhereADeviceIs) {
    test::Harness h;
    Haptics haptics(&h.time());
    haptics.initialize();
    haptics.vibrate(20);
    h.step(3);
    std::vector<int> rumbled;
    // Set only after the first request, which stays undelivered and is not sent later: only 100
    // arrives here.
    haptics.setRumble([&](int ms) {
        rumbled.push_back(ms);
        return true;
    });
    haptics.vibrate(100);
    haptics.vibrate(-5); // nonsense is recorded as 0 and not sent
    ASSERT_EQ(haptics.requests().size(), 3u);
    EXPECT_EQ(haptics.requests()[0].milliseconds, 20);
    EXPECT_FALSE(haptics.requests()[0].delivered);
    // Compared relative to the first request, so the harness may start at any frame.
    EXPECT_EQ(haptics.requests()[1].frame, haptics.requests()[0].frame + 3);
    EXPECT_TRUE(haptics.requests()[1].delivered);
    EXPECT_EQ(haptics.requests()[2].milliseconds, 0);
    EXPECT_EQ(rumbled, std::vector<int>{100});
    EXPECT_TRUE(haptics.initialized());
}

TEST(Haptics, AHeldPressKeepsOnlyTheRecentRequests) {
    // The game asks for a vibration in every frame the press is held.
    test::Harness h;
    Haptics haptics(&h.time());
    // Ten minutes at 60 frames a second, 36000 requests, of which fewer than 2000 may remain.
    const int frames = 60 * 60 * 10;
    for (int i = 0; i < frames; ++i) {
        haptics.vibrate(20);
        h.step();
    }
    EXPECT_LT(haptics.requests().size(), 2000u);
    ASSERT_FALSE(haptics.requests().empty());
    // vibrate runs before the step, so request i carries frame i, and the last one is frame 35999.
    EXPECT_EQ(haptics.requests().back().frame, uint64_t(frames - 1));
    EXPECT_EQ(haptics.requests().back().milliseconds, 20);
}

TEST(Reachability, OfflineForcesNoneWhateverTheSystemSays) {
    Reachability r(true);
    // The constructor's `true` means offline, which outranks the forced status.
    r.force(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(r.status(), NetworkReachability::NotReachable);
    // The status forced earlier was kept, so it shows as soon as offline is lifted.
    r.setOffline(false);
    EXPECT_TRUE(r.reachable());
    r.force(NetworkReachability::NotReachable);
    EXPECT_FALSE(r.reachable());
    r.force(std::nullopt);
    EXPECT_EQ(r.status(), Reachability::probe()); // back to asking the system
}

TEST(AndroidBridge, TheDesktopBridgeRecordsTheVibratorCalls) {
    RecordingAndroidBridge bridge;
    // Calls that return an object hand out handles in order: class 1, activity 2, vibrator 3.
    // Plain calls get none, so only the first three lines end in an arrow.
    auto cls = bridge.findClass("com.example.PlayerActivity");
    auto activity = bridge.getStaticObjectField(cls, "currentActivity", "Landroid/app/Activity;");
    auto vibrator = bridge.callObject(activity, "getSystemService", "vibrator");
    // The C++ type decides the type in the record: int64_t is written as long, int32_t as int, the
    // vector as long[]. The explicit conversions are therefore part of the test.
    bridge.call(vibrator, "vibrate", int64_t(16));
    bridge.call(vibrator, "vibrate", std::vector<int64_t>{0, 100, 50, 100}, int32_t(-1));
    bridge.call(vibrator, "cancel");
    EXPECT_NE(cls, activity);
    EXPECT_NE(activity, vibrator);
    ASSERT_EQ(bridge.calls().size(), 6u);
    std::vector<std::string> lines;
    for (auto& c : bridge.calls())
        lines.push_back(c.describe());
    EXPECT_EQ(lines[0], "findClass com.example.PlayerActivity -> 1");
    EXPECT_EQ(lines[1], "getStatic 1.currentActivity Landroid/app/Activity; -> 2");
    EXPECT_EQ(lines[2], "callObject 2.getSystemService(\"vibrator\") -> 3");
    EXPECT_EQ(lines[3], "call 3.vibrate(long 16)");
    EXPECT_EQ(lines[4], "call 3.vibrate(long[] {0, 100, 50, 100}, int -1)");
    EXPECT_EQ(lines[5], "call 3.cancel()");
    EXPECT_EQ(bridge.calls()[4].longs.size(), 4u);
}

TEST(Services, InstallProvidesEveryServiceByType) {
    test::Harness h;
    // offline makes the Reachability check below independent of the network of the machine.
    installServices(h.engine(), ServiceOptions{.offline = true, .headless = true, .threads = 1});
    EXPECT_NE(h.engine().find<TweenManager>(), nullptr);
    EXPECT_NE(h.engine().find<CameraShake>(), nullptr);
    EXPECT_NE(h.engine().find<Haptics>(), nullptr);
    EXPECT_NE(h.engine().find<Analytics>(), nullptr);
    EXPECT_NE(h.engine().find<Advertising>(), nullptr);
    EXPECT_NE(h.engine().find<ThreadPool>(), nullptr);
    EXPECT_NE(h.engine().find<AndroidBridge>(), nullptr);
    EXPECT_NE(h.engine().find<SettingsStore>(), nullptr);
    ASSERT_NE(h.engine().find<Reachability>(), nullptr);
    EXPECT_FALSE(h.engine().find<Reachability>()->reachable());
    // Runs ten frames with everything installed, to show that the services also get along while
    // the engine steps.
    h.step(10);
}

} // namespace
} // namespace peel
