/*
 * Drives an advertising manager and its banner, interstitial and rewarded-video listeners, first
 * against a recording fake and at the end against the local provider. The manager initialises the
 * service on waking, then turns network state and a start-up delay into canShowAds, which together
 * with the readiness flags decides whether a request goes out. Events raised by the service reach
 * the listeners, which call back into the manager to load again or restore the banner. Most tests
 * set the network, step time and compare the lines logged since a mark, so the order of calls
 * matters as well as their number. The service must be in the engine before a manager is made.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/services/analytics.h"
#include "engine/services/local_ad_provider.h"
#include "engine/services/reachability.h"
#include "game/services/ga_script.h"
#include "game/services/is_banner.h"
#include "game/services/is_interstitial.h"
#include "game/services/is_manager.h"
#include "game/services/is_rewarded.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

using Lines = std::vector<std::string>;

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        // The engine owns both services; the fixture keeps plain pointers to switch the network
        // and to read or raise things on the fake.
        reach = &h.engine().own(std::make_unique<Reachability>(false));
        auto fake = std::make_unique<test::FakeAds>();
        ads = fake.get();
        // Registered under the interface type, since that is what the manager and listeners look
        // up.
        h.engine().own<Advertising>(std::move(fake));
    }

    // Code that asks the network directly sees the change at once; canShowAds follows on the next
    // frame.
    void setOnline(bool online) {
        reach->force(online ? NetworkReachability::ReachableViaCarrierDataNetwork
                            : NetworkReachability::NotReachable);
    }

    // The advertising manager and its listeners on one persistent object.
    ISManager& makeManager(float timeGap, bool validate = false, const std::string& name = "Ads") {
        // Waking waits until the scope ends, so the key and delay are set before the manager
        // initialises the service with them. Set later, the key would miss the init calls.
        Scene::ConstructionScope scope(h.scene());
        GameObject& go = h.scene().createObject(name);
        auto& m = go.addComponent<ISManager>();
        m.timeGap = timeGap;
        m.validateAdNetworks = validate;
        m.appKey = "app-key";
        go.addComponent<ISBanner>();
        go.addComponent<ISInterstitial>();
        go.addComponent<ISRewarded>();
        return m;
    }

    // What happened from now on: the manager's and listeners' info lines
    // with the service's calls among them ("ads: ...").
    size_t mark() { return h.log().lines().size(); }
    // The start must come from mark() on the same log, taken just before the action under test.
    Lines since(size_t from) { return test::infoLines(h.log(), from); }

    test::Harness h;
    Reachability* reach = nullptr;
    test::FakeAds* ads = nullptr;
};

// No frame is stepped and the network is down: initialising belongs to waking and waits for
// neither.
TEST_F(AdsTest, InitialisesEachUnitWithTheApplicationKey) {
    setOnline(false);
    makeManager(0);
    EXPECT_EQ(ads->calls,
              (Lines{"init app-key REWARDED_VIDEO", "init app-key INTERSTITIAL", "init app-key BANNER"}));
    EXPECT_TRUE(h.scene().find("Ads")->persistent());
}

TEST_F(AdsTest, TheStartUpDelayCountsOnlyUnfrozenTimeWithTheNetworkUp) {
    setOnline(false);
    ISManager& m = makeManager(30);
    // Longer than the whole delay, yet timeGap stays at 30 because offline time does not count.
    h.stepSeconds(45);
    EXPECT_FALSE(m.canShowAds);
    EXPECT_EQ(m.timeGap, 30.0f);
    m.ShowInterstitialAds();
    EXPECT_EQ(ads->calls.size(), 3u); // the three initialisations only

    setOnline(true);
    h.time().timeScale = 0; // the level waits for its first press
    h.stepSeconds(10);
    EXPECT_FALSE(m.canShowAds);
    EXPECT_EQ(m.timeGap, 30.0f);

    h.time().timeScale = 1;
    // Half a second short of the 30; the further second below brings the counted time to 30.5 and
    // uses the delay up.
    h.stepSeconds(29.5f);
    EXPECT_FALSE(m.canShowAds);
    m.ShowInterstitialAds();
    EXPECT_EQ(ads->count("showInterstitial"), 0);

    h.stepSeconds(1);
    EXPECT_TRUE(m.canShowAds);
    size_t from = mark();
    m.ShowInterstitialAds();
    // The banner is hidden before the interstitial is shown, and the order of the lines checks
    // that.
    EXPECT_EQ(since(from),
              (Lines{"CanShowAds @ ShowInterstitialAds", "ads: hideBanner", "ads: showInterstitial"}));

    // Used up for good: a network drop blocks, its return unblocks at once.
    setOnline(false);
    h.step();
    EXPECT_FALSE(m.canShowAds);
    setOnline(true);
    h.step();
    EXPECT_TRUE(m.canShowAds);
}

TEST_F(AdsTest, ReadinessIsAskedOnlyWhileAdsMayShow) {
    setOnline(true);
    ISManager& m = makeManager(1);
    // The fake says yes from the start, so the false flags at half a second come from the delay
    // and not from the service.
    ads->ready = ads->rewardedReady = true;
    h.stepSeconds(0.5f);
    EXPECT_FALSE(m.isInterstitialAdsAvaliable);
    EXPECT_FALSE(m.isRewardedVideoAvaliable);
    h.stepSeconds(0.6f);
    EXPECT_TRUE(m.isInterstitialAdsAvaliable);
    EXPECT_TRUE(m.isRewardedVideoAvaliable);
    // Offline the last answers are kept.
    setOnline(false);
    // Had the manager asked while offline, these answers would have cleared both flags.
    ads->ready = ads->rewardedReady = false;
    h.step(5);
    EXPECT_TRUE(m.isInterstitialAdsAvaliable);
    EXPECT_TRUE(m.isRewardedVideoAvaliable);
}

TEST_F(AdsTest, ShowingNeedsEitherPermissionOrAReadyAd) {
    struct Case {
        bool online, canShow, available;
        Lines interstitial, rewarded;
    };
    // Either canShowAds or the availability flag is enough to show; with neither, nothing is
    // logged or called. The expected text uses the method names letter for letter,
    // ShowRewadedVideo included.
    const Case cases[] = {
        // Not reported ready, yet asked to show: the service decides.
        {true,
         true,
         false,
         {"CanShowAds @ ShowInterstitialAds", "ads: hideBanner", "ads: showInterstitial"},
         {"CanShowAds @ ShowRewadedVideo", "ads: hideBanner", "ads: showRewardedVideo"}},
        {true,
         false,
         true,
         {"CanShowAds @ ShowInterstitialAds", "ads: hideBanner", "ads: showInterstitial"},
         {"CanShowAds @ ShowRewadedVideo", "ads: hideBanner", "ads: showRewardedVideo"}},
        // Offline the banner is left alone.
        {false,
         false,
         true,
         {"CanShowAds @ ShowInterstitialAds", "ads: showInterstitial"},
         {"CanShowAds @ ShowRewadedVideo", "ads: showRewardedVideo"}},
        {true, false, false, {}, {}},
        {false, false, false, {}, {}},
    };
    // With no delay, one frame online gets the manager past its start-up before the flags are set
    // by hand.
    setOnline(true);
    ISManager& m = makeManager(0);
    h.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << ", canShowAds " << c.canShow
                                        << ", available " << c.available);
        // No frame may run between these assignments and the calls, because an update would work
        // out the flags afresh. The network is asked at the moment of the call, so the offline row
        // takes effect without a step.
        setOnline(c.online);
        m.canShowAds = c.canShow;
        m.isInterstitialAdsAvaliable = m.isRewardedVideoAvaliable = c.available;
        size_t from = mark();
        m.ShowInterstitialAds();
        EXPECT_EQ(since(from), c.interstitial);
        from = mark();
        m.ShowRewadedVideo();
        EXPECT_EQ(since(from), c.rewarded);
    }
}

TEST_F(AdsTest, NoAdvertisingCallWhileTheFlagsForbidIt) {
    setOnline(false);
    ISManager& m = makeManager(30);
    h.step();
    // Drops the three init calls, so that an empty list means none of the requests below got
    // through.
    ads->calls.clear();
    m.LoadAds();
    m.LoadBannerAds();
    m.ShowBannerAds();
    m.HideBannerAds();
    m.LoadInterstitialAds();
    m.ShowInterstitialAds();
    m.ShowRewadedVideo();
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_FALSE(m.ConnectedToInternet());

    // Online, before the delay is used up: banners yes, interstitials and videos no.
    setOnline(true);
    h.step();
    size_t from = mark();
    m.LoadAds();
    m.LoadInterstitialAds();
    m.ShowInterstitialAds();
    m.ShowRewadedVideo();
    // Banner requests need the network alone; interstitials and videos also wait for the delay,
    // and here they leave no line at all.
    EXPECT_EQ(since(from), (Lines{"CanShowAds @ LoadBannerAds", "ads: loadBanner SMART adaptive bottom",
                                  "ads: displayBanner"}));
    EXPECT_TRUE(m.ConnectedToInternet());
}

TEST_F(AdsTest, AFirstFrameOnlineLoadsTheAdsAQuarterSecondLater) {
    setOnline(true);
    ISManager& m = makeManager(0, true);
    h.step();
    EXPECT_TRUE(m.canShowAds);
    EXPECT_EQ(ads->count("validateIntegration"), 1);
    size_t from = mark();
    // The load is due 0.25 seconds after the first frame: nothing at 0.2, everything by 0.3.
    h.stepSeconds(0.2f);
    EXPECT_TRUE(since(from).empty());
    h.stepSeconds(0.1f);
    EXPECT_EQ(since(from),
              (Lines{"CanShowAds @ LoadBannerAds", "ads: loadBanner SMART adaptive bottom",
                     "CanShowAds @ LoadInterstitialAds", "ads: loadInterstitial", "ads: displayBanner"}));
    h.stepSeconds(2);
    EXPECT_EQ(ads->count("loadBanner SMART adaptive bottom"), 1); // once
}

// The first frame alone decides whether the load is scheduled. A network that comes up later does
// not make up for it, even after three seconds.
TEST_F(AdsTest, OfflineAtTheFirstFrameNothingIsScheduled) {
    setOnline(false);
    makeManager(0);
    h.step();
    setOnline(true);
    h.stepSeconds(3);
    EXPECT_EQ(ads->count("loadBanner SMART adaptive bottom"), 0);
    EXPECT_EQ(ads->count("validateIntegration"), 0);
}

// Each row raises one event and lists everything that may follow; an empty list means the listener
// must stay silent. Lines are compared whole, so an extra request fails the row as much as a
// missing one.
TEST_F(AdsTest, ListenersReactToTheServicesEvents) {
    struct Case {
        const char* event;
        std::function<void(Advertising&)> raise;
        Lines expected;
    };
    const Lines reloadBanner{"CanShowAds @ LoadBannerAds", "ads: loadBanner SMART adaptive bottom"};
    // A failed or closed interstitial leads to two things: a request for the next one, then the
    // return of the banner that was hidden for it.
    const Lines reloadInterstitial{"CanShowAds @ LoadInterstitialAds", "ads: loadInterstitial",
                                   "ads: displayBanner"};
    // The head is taken by value, so the shared reload lists stay unchanged from row to row.
    auto with = [](Lines head, const Lines& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The message is what gets logged; the code never appears in the expected lines. The lambdas
    // hold this by reference, so it has to outlive the table.
    const AdError error{509, "No ads to show"};
    const Case cases[] = {
        {"banner clicked",
         [](Advertising& a) { a.onBannerAdClickedEvent.invoke(); },
         {"onBannerAdClickedEvent"}},
        {"banner left",
         [](Advertising& a) { a.onBannerAdLeftApplicationEvent.invoke(); },
         {"onBannerAdLeftApplicationEvent"}},
        {"banner loaded",
         [](Advertising& a) { a.onBannerAdLoadedEvent.invoke(); },
         {"onBannerAdLoadedEvent"}},
        {"banner load failed", [&](Advertising& a) { a.onBannerAdLoadFailedEvent.invoke(error); },
         with({"No ads to show"}, reloadBanner)},
        {"banner dismissed", [](Advertising& a) { a.onBannerAdScreenDismissedEvent.invoke(); },
         with({"onBannerAdScreenDismissedEvent"}, reloadBanner)},
        {"banner presented",
         [](Advertising& a) { a.onBannerAdScreenPresentedEvent.invoke(); },
         {"onBannerAdScreenPresentedEvent"}},
        {"interstitial ready", [](Advertising& a) { a.onInterstitialAdReadyEvent.invoke(); }, {}},
        {"interstitial shown", [](Advertising& a) { a.onInterstitialAdShowSucceededEvent.invoke(); }, {}},
        {"interstitial clicked", [](Advertising& a) { a.onInterstitialAdClickedEvent.invoke(); }, {}},
        {"interstitial opened", [](Advertising& a) { a.onInterstitialAdOpenedEvent.invoke(); }, {}},
        {"interstitial load failed", [&](Advertising& a) { a.onInterstitialAdLoadFailedEvent.invoke(error); },
         with({"No ads to show"}, reloadInterstitial)},
        {"interstitial show failed", [&](Advertising& a) { a.onInterstitialAdShowFailedEvent.invoke(error); },
         with({"No ads to show"}, reloadInterstitial)},
        {"interstitial closed", [](Advertising& a) { a.onInterstitialAdClosedEvent.invoke(); },
         reloadInterstitial},
        {"video opened", [](Advertising& a) { a.onRewardedVideoAdOpenedEvent.invoke(); }, {}},
        {"video closed", [](Advertising& a) { a.onRewardedVideoAdClosedEvent.invoke(); }, {}},
        {"video availability",
         [](Advertising& a) { a.onRewardedVideoAvailabilityChangedEvent.invoke(true); },
         {}},
        {"video started", [](Advertising& a) { a.onRewardedVideoAdStartedEvent.invoke(); }, {}},
        {"video ended", [](Advertising& a) { a.onRewardedVideoAdEndedEvent.invoke(); }, {}},
        {"reward",
         [](Advertising& a) {
             // The placement's name and amount leave no trace in the log; the reaction is to bring
             // the banner back.
             a.onRewardedVideoAdRewardedEvent.invoke(AdPlacement{"p", "coins", 5});
         },
         {"ads: displayBanner"}},
        {"video show failed",
         [&](Advertising& a) { a.onRewardedVideoAdShowFailedEvent.invoke(error); },
         {"ads: displayBanner"}},
    };
    setOnline(true);
    makeManager(0);
    h.stepSeconds(1); // subscribed, the first loads done
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        size_t from = mark();
        c.raise(*ads);
        EXPECT_EQ(since(from), c.expected);
    }

    // Offline a failure is logged and the re-requests skip themselves: no loop.
    setOnline(false);
    // One frame lets the manager notice the lost network and withdraw canShowAds before the
    // failures arrive.
    h.step();
    size_t from = mark();
    ads->onBannerAdLoadFailedEvent.invoke(AdError{520, "No internet connection"});
    ads->onInterstitialAdLoadFailedEvent.invoke(AdError{520, "No internet connection"});
    EXPECT_EQ(since(from), (Lines{"No internet connection", "No internet connection"}));
}

TEST_F(AdsTest, ListenersSubscribeWhenTheirHooksRun) {
    setOnline(true);
    makeManager(0);
    // Before the first frame only the interstitial listener (enable hook) hears.
    size_t from = mark();
    // The banner and video listeners subscribe later than the interstitial one, so these two
    // events go unheard and neither "x" nor a banner line is logged.
    ads->onBannerAdLoadedEvent.invoke();
    ads->onRewardedVideoAdShowFailedEvent.invoke(AdError{1, "x"});
    ads->onInterstitialAdLoadFailedEvent.invoke(AdError{1, "early"});
    // canShowAds is not computed before the first frame: only the banner comes back.
    EXPECT_EQ(since(from), (Lines{"early", "ads: displayBanner"}));
}

TEST_F(AdsTest, ACopyInALaterSceneRemovesItselfAndReactionsStaySingle) {
    setOnline(true);
    ISManager& first = makeManager(0);
    {
        Scene::ConstructionScope scope(h.scene());
        h.scene().createObject("Analytics").addComponent<GAScript>();
    }
    h.stepSeconds(1);
    // From here the record holds what the copies cause and nothing from the first manager's loads.
    ads->calls.clear();

    // The copy has already removed itself when this returns, so the reference must not be read; it
    // is named to keep the result from going unused.
    ISManager& copy = makeManager(0, false, "Ads (level 2)");
    (void)copy;
    {
        Scene::ConstructionScope scope(h.scene());
        h.scene().createObject("Analytics (level 2)").addComponent<GAScript>();
    }
    // Gone at once, after initialising the service all the same.
    EXPECT_EQ(h.scene().find("Ads (level 2)"), nullptr);
    EXPECT_EQ(h.scene().find("Analytics (level 2)"), nullptr);
    EXPECT_EQ(ISManager::instance.get(), &first);
    EXPECT_EQ(GAScript::Instance.get(), h.scene().find("Analytics")->getComponent<GAScript>());
    // Exactly one set of init calls, all from the copy, which initialises before it leaves.
    EXPECT_EQ(ads->calls,
              (Lines{"init app-key REWARDED_VIDEO", "init app-key INTERSTITIAL", "init app-key BANNER"}));
    h.step(2);

    // Disabling and enabling the interstitial listener does not double its reactions.
    auto* listener = h.scene().find("Ads")->getComponent<ISInterstitial>();
    // Enabling runs the subscribe hook again. If disabling did not unsubscribe, the closed event
    // below would load and display twice.
    listener->setEnabled(false);
    listener->setEnabled(true);
    ads->calls.clear();
    ads->onBannerAdScreenDismissedEvent.invoke();
    ads->onInterstitialAdClosedEvent.invoke();
    // One reaction for each event also shows that the copy's listeners left no subscription
    // behind. Read straight from the fake, the calls carry no "ads: " prefix.
    EXPECT_EQ(ads->calls, (Lines{"loadBanner SMART adaptive bottom", "loadInterstitial", "displayBanner"}));
}

TEST_F(AdsTest, ADestroyedListenerNoLongerReacts) {
    setOnline(true);
    makeManager(0);
    // The banner listener subscribes by the first frame; without these steps the silence checked
    // below would prove nothing.
    h.step(2);
    GameObject& go = *h.scene().find("Ads");
    h.scene().destroyImmediate(*go.getComponent<ISBanner>());
    ads->calls.clear();
    ads->onBannerAdScreenDismissedEvent.invoke();
    EXPECT_TRUE(ads->calls.empty());
    // Silence alone could come from a guard inside the listener, so the subscription itself is
    // counted too.
    EXPECT_EQ(ads->onBannerAdScreenDismissedEvent.runtimeListenerCount(), 0u);
}

TEST(AdsWithTheLocalProvider, AnInterstitialBetweenLevelsAndTheNextOneRequested) {
    test::Harness h;
    auto& reach = h.engine().own(std::make_unique<Reachability>(false));
    reach.force(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The provider is added as a stage, so the engine runs it along with its frames, and is then
    // offered as the advertising service the manager finds.
    auto& provider = h.engine().addStage(std::make_unique<LocalAdProvider>(h.engine(), &reach));
    h.engine().provide<Advertising>(&provider);
    // A requested ad becomes ready half a second later. Together with the quarter second before
    // the first load that fits well inside the two seconds stepped below.
    provider.setFillDelay(0.5f);

    ISManager* manager = nullptr;
    {
        Scene::ConstructionScope scope(h.scene());
        GameObject& go = h.scene().createObject("Ads");
        manager = &go.addComponent<ISManager>();
        manager->appKey = "local-test-app";
        go.addComponent<ISBanner>();
        go.addComponent<ISInterstitial>();
        go.addComponent<ISRewarded>();
    }
    ISManager& m = *manager;

    h.stepSeconds(2);
    EXPECT_TRUE(provider.bannerVisible());
    EXPECT_TRUE(h.log().contains(LogLevel::Info, "onBannerAdLoadedEvent"));
    EXPECT_TRUE(m.isInterstitialAdsAvaliable);

    m.ShowInterstitialAds();
    EXPECT_EQ(provider.showing(), LocalAdProvider::Showing::Interstitial);
    EXPECT_FALSE(provider.bannerVisible());
    // Cleared before closing, so that calls found afterwards stem from the close and not from
    // start-up.
    provider.clearRecords();
    provider.closeAd();
    h.stepSeconds(2);
    // Closing asks for the next interstitial and brings the banner back.
    auto calls = provider.calls();
    // Captures the list by reference; assigning calls again further down is enough to search the
    // newer record.
    auto has = [&](const std::string& text) {
        for (auto& c : calls)
            if (c.text == text) return true;
        return false;
    };
    EXPECT_TRUE(has("loadInterstitial()"));
    EXPECT_TRUE(has("displayBanner()"));
    EXPECT_TRUE(provider.bannerVisible());
    EXPECT_TRUE(m.isInterstitialAdsAvaliable);

    // Asked twice in a row: the second finds none ready, and its failure
    // asks for another at once.
    m.ShowInterstitialAds();
    // No frame has run since the first request, so the availability flag is still set and the
    // manager passes this one on as well.
    m.ShowInterstitialAds();
    provider.clearRecords();
    h.step(2);
    EXPECT_TRUE(h.log().contains(LogLevel::Info, "No ads to show"));
    calls = provider.calls();
    EXPECT_TRUE(has("loadInterstitial()"));
    // Ends the first ad. The refused second request was not queued, so nothing is showing a second
    // later.
    provider.closeAd();
    h.stepSeconds(1);
    EXPECT_EQ(provider.showing(), LocalAdProvider::Showing::None);
}

TEST(AdsWithTheLocalProvider, AnHourOfPlayKeepsTheProvidersRecordBounded) {
    // The manager asks two readiness questions every frame; the provider
    // keeps its recent calls only, so memory stays flat.
    test::Harness h;
    auto& reach = h.engine().own(std::make_unique<Reachability>(false));
    reach.force(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto& provider = h.engine().addStage(std::make_unique<LocalAdProvider>(h.engine(), &reach));
    h.engine().provide<Advertising>(&provider);
    {
        Scene::ConstructionScope scope(h.scene());
        GameObject& go = h.scene().createObject("Ads");
        go.addComponent<ISManager>().appKey = "local-test-app";
        go.addComponent<ISBanner>();
        go.addComponent<ISInterstitial>();
        go.addComponent<ISRewarded>();
    }
    // At two questions a frame an unbounded record would pass 2000 after a thousand frames, far
    // less than an hour holds.
    h.stepSeconds(60 * 60);
    EXPECT_LT(provider.calls().size(), 2000u);
    EXPECT_LT(provider.events().size(), 2000u);
    // Guards the two steps back from the end below.
    ASSERT_GE(provider.calls().size(), 2u);
    auto last = provider.calls().end();
    // The newest calls are the ones kept, and they show the order within a frame: interstitial
    // first, then rewarded video.
    EXPECT_EQ((last - 2)->text, "isInterstitialReady()");
    EXPECT_EQ((last - 1)->text, "isRewardedVideoAvailable()");
}

} // namespace
} // namespace peel
