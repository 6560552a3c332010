/*
 * Drives a LocalAdProvider through loading, showing, clicking and closing ads, one simulated frame
 * at a time. Calls change the provider's state at once, but the events they cause arrive in a
 * later frame, so the tests step between a call and the check of its events. Reachability decides
 * whether a load can succeed, and the draw list shows what the ad puts on screen. The fixture
 * collects interstitial events in one list, which lets a test compare their whole order.
 */
#include <gtest/gtest.h>

#include "engine/services/local_ad_provider.h"
#include "engine/services/reachability.h"
#include "engine/ui/draw_list.h"
#include "support/harness.h"

namespace peel {
namespace {

// A provider on a headless engine at 10 frames per second, filling after 0.5 s.
class AdProviderTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order written here. The
    // provider needs both the engine and reach, so h and reach must stay declared above ads. The
    // engine owns the provider; ads is only a reference to it.
    AdProviderTest()
        : h(0.1f), reach(false),
          ads(h.engine().addStage(std::make_unique<LocalAdProvider>(h.engine(), &reach))) {
        // A forced status keeps the results independent of the network of the machine that runs
        // the tests.
        reach.force(NetworkReachability::ReachableViaLocalAreaNetwork);
        ads.setFillDelay(0.5f);
        list.screenSize = Vec2(1000, 500);
        ads.setDrawList(&list);
        // Makes a listener that appends a fixed name. It keeps only the pointer, so pass string
        // literals.
        auto note = [this](const char* name) { return [this, name] { heard.push_back(name); }; };
        ads.onInterstitialAdReadyEvent.addListener(note("ready"));
        ads.onInterstitialAdOpenedEvent.addListener(note("opened"));
        ads.onInterstitialAdShowSucceededEvent.addListener(note("showSucceeded"));
        ads.onInterstitialAdClosedEvent.addListener(note("closed"));
        ads.onInterstitialAdClickedEvent.addListener(note("clicked"));
        ads.onInterstitialAdLoadFailedEvent.addListener(
            [this](AdError e) { heard.push_back("loadFailed:" + e.description); });
        ads.onInterstitialAdShowFailedEvent.addListener(
            [this](AdError e) { heard.push_back("showFailed:" + e.description); });
    }
    // Clearing before each step leaves in the list only what the last frame drew, so an empty list
    // afterwards means that nothing is being shown.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            list.clear();
            h.step();
        }
    }
    test::Harness h;
    Reachability reach;
    LocalAdProvider& ads;
    UiDrawList list;
    std::vector<std::string> heard;
};

TEST_F(AdProviderTest, InterstitialEventsComeInOrderInLaterFrames) {
    ads.init("key", AdUnit::Interstitial);
    ads.loadInterstitial();
    EXPECT_TRUE(heard.empty()); // never inside the call
    // Four frames make 0.4 s, short of the 0.5 s fill delay; two more make 0.6 s, past it. Neither
    // check sits on the exact boundary.
    frame(4);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(ads.isInterstitialReady());
    frame(2);
    ASSERT_EQ(heard, std::vector<std::string>{"ready"});
    EXPECT_TRUE(ads.isInterstitialReady());

    ads.showInterstitial();
    EXPECT_EQ(ads.showing(), LocalAdProvider::Showing::Interstitial);
    EXPECT_FALSE(ads.isInterstitialReady()); // used up
    EXPECT_EQ(heard.size(), 1u);
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"ready", "opened", "showSucceeded"}));

    // The overlay covers the screen with a close button; a click beside it is a click on the ad.
    ASSERT_GE(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[0].min, Vec2(0));
    EXPECT_EQ(list.quads[0].max, Vec2(1000, 500));
    Vec2 min, max;
    ads.closeButtonRect(list.screenSize, min, max);
    // The middle of the screen lies outside the close button, so this counts as a click on the ad
    // and leaves it open. The midpoint of the button's rectangle then closes it at once, though
    // both events wait for the next frame.
    EXPECT_TRUE(ads.click(Vec2(500, 250)));
    EXPECT_TRUE(ads.click((min + max) / 2.0f));
    EXPECT_EQ(ads.showing(), LocalAdProvider::Showing::None);
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"ready", "opened", "showSucceeded", "clicked", "closed"}));
    EXPECT_TRUE(list.quads.empty());
}

TEST_F(AdProviderTest, ShowingWithNothingReadyFailsInTheNextFrame) {
    ads.init("key", AdUnit::Interstitial);
    ads.showInterstitial();
    EXPECT_TRUE(heard.empty());
    frame();
    ASSERT_EQ(heard.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // wording of the description open.
    EXPECT_EQ(heard[0].rfind("showFailed:", 0), 0u);
    EXPECT_EQ(ads.showing(), LocalAdProvider::Showing::None);
}

TEST_F(AdProviderTest, OfflineOrUninitialisedLoadsFailAndAListenerCanRetryWithoutALoop) {
    reach.setOffline(true);
    ads.init("key", AdUnit::Interstitial);
    int failures = 0;
    // This runs inside the delivery of the failure event, so the new load is requested while the
    // provider is still handling the old one. The new load must wait out its own fill delay:
    // failures come at about frames 5 and 10.
    ads.onInterstitialAdLoadFailedEvent.addListener([&](AdError) {
        ++failures;
        ads.loadInterstitial(); // re-request at once, as the game's listener does
    });
    ads.loadInterstitial();
    frame(5);
    EXPECT_EQ(failures, 1);
    frame(5);
    EXPECT_EQ(failures, 2); // one retry per fill delay, not a storm within a frame
    EXPECT_EQ(heard[0], "loadFailed:No internet connection");

    // The load now pending was requested at the second failure, while still offline, and going
    // online does not rescue it. Its failure triggers a fourth request, the first one made online,
    // and that one fills about five frames later.
    reach.setOffline(false);
    frame(5);
    EXPECT_EQ(failures, 3); // the retry made while offline still fails
    frame(5);
    EXPECT_EQ(heard.back(), "ready");

    // This provider is not a stage of the engine, so nothing updates it unless the loop below
    // does. Six frames give 0.6 s against its 0.2 s delay.
    LocalAdProvider other(h.engine(), &reach);
    AdError error;
    other.onBannerAdLoadFailedEvent.addListener([&](AdError e) { error = e; });
    other.setFillDelay(0.2f);
    other.loadBanner(BannerSize::smart(), BannerPosition::Bottom);
    for (int i = 0; i < 6; ++i) {
        h.step();
        other.update(h.engine());
    }
    EXPECT_EQ(error.code, 508); // the banner unit was never initialised
}

TEST_F(AdProviderTest, RewardedVideoBecomesAvailableAndGrantsItsRewardOnClose) {
    std::vector<std::string> events;
    ads.onRewardedVideoAvailabilityChangedEvent.addListener(
        [&](bool available) { events.push_back(available ? "available" : "unavailable"); });
    ads.onRewardedVideoAdOpenedEvent.addListener([&] { events.push_back("opened"); });
    ads.onRewardedVideoAdStartedEvent.addListener([&] { events.push_back("started"); });
    ads.onRewardedVideoAdEndedEvent.addListener([&] { events.push_back("ended"); });
    ads.onRewardedVideoAdRewardedEvent.addListener(
        [&](AdPlacement p) { events.push_back("rewarded:" + p.rewardName); });
    ads.onRewardedVideoAdClosedEvent.addListener([&] { events.push_back("closed"); });

    // No load call follows: initialising the unit is enough to start filling a rewarded video, and
    // closing one starts the next.
    ads.init("key", AdUnit::RewardedVideo);
    EXPECT_FALSE(ads.isRewardedVideoAvailable());
    frame(6);
    EXPECT_TRUE(ads.isRewardedVideoAvailable());
    ads.showRewardedVideo();
    frame();
    // Closing after a single frame still ends the video and grants the reward, and the reward
    // comes before the closed event.
    ads.closeAd();
    frame();
    EXPECT_FALSE(ads.isRewardedVideoAvailable());
    frame(6);
    EXPECT_TRUE(ads.isRewardedVideoAvailable()); // the next one filled
    EXPECT_EQ(events,
              (std::vector<std::string>{"available", "opened", "started", "ended", "rewarded:Virtual Item",
                                        "closed", "unavailable", "available"}));
}

TEST_F(AdProviderTest, BannerLoadsThenShowsAndHidesAtItsEdge) {
    int loaded = 0;
    ads.onBannerAdLoadedEvent.addListener([&] { ++loaded; });
    ads.init("key", AdUnit::Banner);
    ads.loadBanner(BannerSize::smart(), BannerPosition::Bottom);
    frame(6);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ads.bannerVisible());
    ASSERT_FALSE(list.quads.empty());
    // The y axis points up: a banner at the bottom starts at y = 0, and the point at y = 400
    // further down lies above it.
    EXPECT_EQ(list.quads[0].min, Vec2(0, 0));
    EXPECT_EQ(list.quads[0].max.x, 1000.0f); // the smart banner spans the width
    ads.hideBanner();
    frame();
    EXPECT_FALSE(ads.bannerVisible());
    EXPECT_TRUE(list.quads.empty());
    ads.displayBanner();
    EXPECT_TRUE(ads.bannerVisible());

    // A click on the banner takes the player out and back.
    Vec2 min, max;
    ads.bannerRect(list.screenSize, min, max);
    EXPECT_FALSE(ads.click(Vec2(500, 400))); // above the banner: not the ad's
    EXPECT_TRUE(ads.click((min + max) / 2.0f));
    frame();
    // One click yields four events, so only the last four are compared and earlier ones, such as
    // those from loading, do not matter. Stepping back by four needs at least that many recorded
    // events.
    std::vector<std::string> tail(ads.events().end() - 4, ads.events().end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"onBannerAdClickedEvent", "onBannerAdScreenPresentedEvent",
                                        "onBannerAdLeftApplicationEvent", "onBannerAdScreenDismissedEvent"}));
}

TEST_F(AdProviderTest, EveryCallIsRecordedAndRepeatedQueriesFold) {
    ads.init("app-key", AdUnit::RewardedVideo);
    ads.init("app-key", AdUnit::Interstitial);
    ads.validateIntegration();
    for (int i = 0; i < 100; ++i)
        ads.isInterstitialReady();
    ads.loadInterstitial();
    const auto& calls = ads.calls();
    // Two inits, the validation, one folded entry for the 100 equal queries, and the load make
    // five. The second init adds its unit under the same key and is recorded separately, as its
    // text differs.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].text, "init(\"app-key\", REWARDED_VIDEO)");
    EXPECT_EQ(calls[1].text, "init(\"app-key\", INTERSTITIAL)");
    EXPECT_EQ(calls[2].text, "validateIntegration()");
    EXPECT_EQ(calls[3].text, "isInterstitialReady()");
    EXPECT_EQ(calls[3].repeats, 100);
    EXPECT_EQ(calls[4].text, "loadInterstitial()");
    EXPECT_TRUE(ads.unitInitialized(AdUnit::Interstitial));
    EXPECT_FALSE(ads.unitInitialized(AdUnit::Banner));
}

TEST_F(AdProviderTest, AShownAdClosesByItselfWhenAskedTo) {
    ads.setAutoClose(1.0f);
    ads.init("key", AdUnit::Interstitial);
    ads.loadInterstitial();
    frame(6);
    ads.showInterstitial();
    // Nine frames make 0.9 s, still under the 1 s limit; two more make 1.1 s. The extra frame
    // after that delivers the closed event.
    frame(9);
    EXPECT_EQ(ads.showing(), LocalAdProvider::Showing::Interstitial);
    frame(2);
    EXPECT_EQ(ads.showing(), LocalAdProvider::Showing::None);
    frame();
    EXPECT_EQ(heard.back(), "closed");
}

// Clears and refills the draw list in the late update, as the UI layer does.
class ClearingUi : public Stage {
public:
    explicit ClearingUi(UiDrawList& l) : list(l) {}
    void lateUpdate(Engine&) override {
        list.clear();
        // A single small quad stands for the UI, so it is easy to tell from the overlay's quads.
        list.quads.push_back(UiQuad{Vec2(10), Vec2(20)});
    }
    UiDrawList& list;
};

TEST_F(AdProviderTest, TheOverlayStaysOnTopWhateverOrderTheUiRunsIn) {
    h.engine().addStage(std::make_unique<ClearingUi>(list)); // after the provider: clears its quads
    ads.init("key", AdUnit::Interstitial);
    ads.loadInterstitial();
    frame(6);
    ads.showInterstitial();
    frame();
    ASSERT_EQ(list.quads.size(), 1u); // only the UI's, for now
    ads.render(h.engine());           // before drawing, the overlay comes back on top
    // The UI's quad keeps index 0 and the overlay follows from index 1, drawn later and so on top.
    // Its first quad reaches the far corner of the 1000 by 500 screen.
    ASSERT_GT(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[1].max, Vec2(1000, 500));
    size_t n = list.quads.size();
    ads.render(h.engine()); // never twice
    EXPECT_EQ(list.quads.size(), n);
}

} // namespace
} // namespace peel
