/*
 * Holds the one ISManager that the ad components call, and puts its own conditions in front of
 * each request to the advertising service. The first instance to wake survives scene loads; start
 * and update then keep canShowAds current from the network state and the countdown in timeGap.
 * Banner calls depend on the network alone, while interstitial loads wait for canShowAds. Showing
 * a full-screen ad hides the banner, and the event handlers in ISInterstitial and ISRewarded bring
 * it back.
 */
#include "game/services/is_manager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/advertising.h"
#include "engine/services/reachability.h"

namespace peel {

Ref<ISManager> ISManager::instance;

// Looked up afresh at each use and null when the engine has no such service, so callers test the
// result.
Advertising* ISManager::ads() const {
    return engine().find<Advertising>();
}

// A missing reachability service counts as offline, which holds back banners and keeps canShowAds
// false.
bool ISManager::reachable() const {
    auto* reach = engine().find<Reachability>();
    return reach && reach->reachable();
}

void ISManager::awake() {
    if (instance && instance.get() != this) {
        // Initialised before the object goes: destroying it ends this component.
        Init();
        scene().destroyImmediate(gameObject());
        return;
    }
    // Set before Init, so the instance is in place when the service is first called.
    instance = this;
    scene().dontDestroyOnLoad(gameObject());
    Init();
}

void ISManager::start() {
    canShowAds = Connectivity();
    Advertising* service = ads();
    if (validateAdNetworks && service) service->validateIntegration();
    // The load is delayed by a quarter of a second and is scheduled only if the network is up at
    // this moment.
    if (reachable()) invoke("LoadAds", 0.25f);
}

void ISManager::update() {
    // Connectivity also counts time off timeGap, so a further call in the same frame would shorten
    // the delay. While it answers false, the two availability flags below keep their last values.
    canShowAds = Connectivity();
    if (!canShowAds) return;
    if (Advertising* service = ads()) {
        isInterstitialAdsAvaliable = service->isInterstitialReady();
        isRewardedVideoAvaliable = service->isRewardedVideoAvailable();
    }
}

// The same key is registered for three ad units, one call each. This also runs for a duplicate
// manager, with the duplicate's own appKey, just before its object is destroyed.
void ISManager::Init() {
    Advertising* service = ads();
    if (!service) return;
    service->init(appKey, AdUnit::RewardedVideo);
    service->init(appKey, AdUnit::Interstitial);
    service->init(appKey, AdUnit::Banner);
}

void ISManager::LoadAds() {
    LoadBannerAds();
    LoadInterstitialAds();
    ShowBannerAds();
}

// Tests the network rather than canShowAds, so a banner does not wait for timeGap to run out.
void ISManager::LoadBannerAds() {
    if (!reachable()) return;
    logInfo("CanShowAds @ LoadBannerAds");
    if (Advertising* service = ads()) service->loadBanner(BannerSize::smart(), BannerPosition::Bottom);
}

void ISManager::ShowBannerAds() {
    if (!reachable()) return;
    if (Advertising* service = ads()) service->displayBanner();
}

void ISManager::HideBannerAds() {
    if (!reachable()) return;
    if (Advertising* service = ads()) service->hideBanner();
}

void ISManager::LoadInterstitialAds() {
    if (!canShowAds) return;
    logInfo("CanShowAds @ LoadInterstitialAds");
    if (Advertising* service = ads()) service->loadInterstitial();
}

void ISManager::ShowInterstitialAds() {
    if (!canShowAds && !isInterstitialAdsAvaliable) return;
    logInfo("CanShowAds @ ShowInterstitialAds");
    // The banner returns through ISInterstitial, which calls ShowBannerAds once the interstitial
    // has closed or failed to show.
    HideBannerAds();
    if (Advertising* service = ads()) service->showInterstitial();
}

void ISManager::ShowRewadedVideo() {
    if (!canShowAds && !isRewardedVideoAvaliable) return;
    logInfo("CanShowAds @ ShowRewadedVideo");
    // ISRewarded shows the banner again when the reward is granted or the show fails.
    HideBannerAds();
    if (Advertising* service = ads()) service->showRewardedVideo();
}

bool ISManager::Connectivity() {
    // Returning here before TimeGapFinished means that time spent offline is not counted off the
    // delay.
    if (!reachable()) return false;
    return TimeGapFinished();
}

bool ISManager::ConnectedToInternet() {
    return reachable();
}

// A query with a side effect: each call subtracts one frame's time. With timeGap 1 and frames of
// 0.25 s it gives 0.75, 0.5, 0.25, then 0, so the fourth call is the first to return true. The
// value goes on falling below zero, so the answer stays true.
bool ISManager::TimeGapFinished() {
    timeGap -= engine().time().deltaTime;
    return timeGap <= 0;
}

void ISManager::RewardCallBacks() {}

void ISManager::PrintOut(std::string txt) {
    logInfo(txt);
}

PEEL_REFLECT(ISManager, "ISManager") {
    type.doc("Talks to the advertising service: banners at the bottom of the screen and an interstitial "
             "between levels, once the network is up and a start-up delay of play has passed.");
    type.base<Component>()
        .field("canShowAds", &ISManager::canShowAds)
        .doc("Recomputed every frame: network reachable and the start-up delay used up.")
        .field("validateAdNetworks", &ISManager::validateAdNetworks)
        .doc("Designer switch: ask the advertising service to validate its integration at start.")
        .field("isRewardedVideoAvaliable", &ISManager::isRewardedVideoAvaliable)
        .doc("Last answer of the service's rewarded-video availability query.")
        .field("isInterstitialAdsAvaliable", &ISManager::isInterstitialAdsAvaliable)
        .doc("Last answer of the service's interstitial readiness query.")
        .field("timeGap", &ISManager::timeGap)
        .doc("Start-up delay in seconds before advertisements may be shown; counts down and is never "
             "restored.")
        .field("appKey", &ISManager::appKey)
        .doc("The application key passed to the advertising service at initialisation.")
        .operation("Init", &ISManager::Init)
        .doc("Initialises the advertising service with appKey, once per ad unit.")
        .operation("LoadAds", &ISManager::LoadAds)
        .doc("Loads a banner and an interstitial, then shows the banner.")
        .operation("LoadBannerAds", &ISManager::LoadBannerAds)
        .doc("Requests a banner at the bottom of the screen, when the network is reachable.")
        .operation("ShowBannerAds", &ISManager::ShowBannerAds)
        .doc("Shows the banner, when the network is reachable.")
        .operation("HideBannerAds", &ISManager::HideBannerAds)
        .doc("Hides the banner, when the network is reachable.")
        .operation("LoadInterstitialAds", &ISManager::LoadInterstitialAds)
        .doc("Requests an interstitial, when ads can be shown.")
        .operation("ShowInterstitialAds", &ISManager::ShowInterstitialAds)
        .doc("Shows an interstitial, when ads can be shown.")
        .operation("ShowRewadedVideo", &ISManager::ShowRewadedVideo)
        .doc("Hides the banner and shows a rewarded video, when one can be shown.")
        .operation("Connectivity", &ISManager::Connectivity)
        .doc("Whether the network is reachable and the time gap between ads has run out.")
        .operation("ConnectedToInternet", &ISManager::ConnectedToInternet)
        .doc("Whether the network is reachable.")
        .operation("TimeGapFinished", &ISManager::TimeGapFinished)
        .doc("Counts the frame off the gap between ads; true once it has run out.")
        .operation("RewardCallBacks", &ISManager::RewardCallBacks)
        .doc("Called when a reward is granted; does nothing.")
        .operation("PrintOut", &ISManager::PrintOut)
        .doc("Logs the text.");
}

} // namespace peel
