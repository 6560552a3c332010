/*
 * Passes ad requests to the advertising service when its conditions allow them. awake initialises
 * the ad units, start may schedule the first load, and update refreshes canShowAds and the ready
 * flags. Banner calls need only a reachable network, while loading an interstitial also needs
 * timeGap to have run out. The service is looked up for each use, so without one no request is
 * made.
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

Advertising* ISManager::ads() const {
    return engine().find<Advertising>();
}

// A missing Reachability service counts as offline, which also halts the timeGap countdown.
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
    instance = this;
    scene().dontDestroyOnLoad(gameObject());
    Init();
}

void ISManager::start() {
    canShowAds = Connectivity();
    Advertising* service = ads();
    if (validateAdNetworks && service) service->validateIntegration();
    // LoadAds is passed by name, so the string has to match the operation registered at the end of
    // the file.
    if (reachable()) invoke("LoadAds", 0.25f);
}

void ISManager::update() {
    canShowAds = Connectivity();
    if (!canShowAds) return;
    // The ready flags are polled only while ads may show; at other times they keep their last
    // values.
    if (Advertising* service = ads()) {
        isInterstitialAdsAvaliable = service->isInterstitialReady();
        isRewardedVideoAvaliable = service->isRewardedVideoAvailable();
    }
}

// Runs once for each manager that awakes, including a later copy about to be destroyed, and uses
// that copy's own appKey.
void ISManager::Init() {
    Advertising* service = ads();
    if (!service) return;
    service->init(appKey, AdUnit::RewardedVideo);
    service->init(appKey, AdUnit::Interstitial);
    service->init(appKey, AdUnit::Banner);
}

// The banner is requested before it is displayed. Each call checks its own condition, so the
// interstitial can be skipped while the banner goes ahead.
void ISManager::LoadAds() {
    LoadBannerAds();
    LoadInterstitialAds();
    ShowBannerAds();
}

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
    // The banner comes down before the full-screen ad; ISInterstitial displays it again once the
    // ad closes or fails to show.
    HideBannerAds();
    if (Advertising* service = ads()) service->showInterstitial();
}

void ISManager::ShowRewadedVideo() {
    if (!canShowAds && !isRewardedVideoAvaliable) return;
    logInfo("CanShowAds @ ShowRewadedVideo");
    HideBannerAds();
    if (Advertising* service = ads()) service->showRewardedVideo();
}

// More than a query, since it also advances the countdown. Reachability is tested first so that
// time spent offline is not taken off timeGap.
bool ISManager::Connectivity() {
    if (!reachable()) return false;
    return TimeGapFinished();
}

bool ISManager::ConnectedToInternet() {
    return reachable();
}

bool ISManager::TimeGapFinished() {
    // Each call takes off one frame's time, so a second call in the same frame shortens the delay.
    // With timeGap 1 and frames of 0.25 seconds, the fourth call reaches 0 and returns true; later
    // calls go below zero and stay true.
    timeGap -= engine().time().deltaTime;
    return timeGap <= 0;
}

void ISManager::RewardCallBacks() {}

void ISManager::PrintOut(std::string txt) {
    logInfo(txt);
}

PEEL_REFLECT(ISManager, "ISManager") {
    type.base<Component>()
        .field("canShowAds", &ISManager::canShowAds)
        .field("validateAdNetworks", &ISManager::validateAdNetworks)
        .field("isRewardedVideoAvaliable", &ISManager::isRewardedVideoAvaliable)
        .field("isInterstitialAdsAvaliable", &ISManager::isInterstitialAdsAvaliable)
        .field("timeGap", &ISManager::timeGap)
        .field("appKey", &ISManager::appKey)
        .operation("Init", &ISManager::Init)
        .operation("LoadAds", &ISManager::LoadAds)
        .operation("LoadBannerAds", &ISManager::LoadBannerAds)
        .operation("ShowBannerAds", &ISManager::ShowBannerAds)
        .operation("HideBannerAds", &ISManager::HideBannerAds)
        .operation("LoadInterstitialAds", &ISManager::LoadInterstitialAds)
        .operation("ShowInterstitialAds", &ISManager::ShowInterstitialAds)
        .operation("ShowRewadedVideo", &ISManager::ShowRewadedVideo)
        .operation("Connectivity", &ISManager::Connectivity)
        .operation("ConnectedToInternet", &ISManager::ConnectedToInternet)
        .operation("TimeGapFinished", &ISManager::TimeGapFinished)
        .operation("RewardCallBacks", &ISManager::RewardCallBacks)
        .operation("PrintOut", &ISManager::PrintOut);
}

} // namespace peel
