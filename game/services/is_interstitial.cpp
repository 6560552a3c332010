/*
 * Keeps interstitials coming: a failed load, a failed show and a close all end in
 * reloadInterstitial, which works through ISManager. Handlers are registered the first time the
 * component is enabled with an advertising service present, and stay until onDestroy clears them,
 * so disabling the component does not remove them.
 */
#include "game/services/is_interstitial.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/advertising.h"
#include "game/services/is_manager.h"

namespace peel {

namespace {
// The two calls have different gates: the load needs canShowAds, the banner only a reachable
// network. The instance is tested again because the load calls out to the service in between.
void reloadInterstitial() {
    if (!ISManager::instance) return;
    ISManager::instance->LoadInterstitialAds();
    if (ISManager::instance) ISManager::instance->ShowBannerAds();
}
void onFailure(AdError error) {
    logInfo(error.getDescription());
    reloadInterstitial();
}
} // namespace

void ISInterstitial::onEnable() {
    // Once per component: enabling it again must not double every reaction.
    if (!subscriptions_.empty()) return;
    Advertising* ads = engine().find<Advertising>();
    if (!ads) return;
    subscriptions_.ignore(ads->onInterstitialAdReadyEvent);
    subscriptions_.add(ads->onInterstitialAdLoadFailedEvent, onFailure);
    subscriptions_.ignore(ads->onInterstitialAdShowSucceededEvent);
    subscriptions_.add(ads->onInterstitialAdShowFailedEvent, onFailure);
    subscriptions_.ignore(ads->onInterstitialAdClickedEvent);
    subscriptions_.ignore(ads->onInterstitialAdOpenedEvent);
    subscriptions_.add(ads->onInterstitialAdClosedEvent, reloadInterstitial);
}

void ISInterstitial::onDestroy() {
    subscriptions_.clear();
}

PEEL_REFLECT(ISInterstitial, "ISInterstitial") {
    type.doc("Asks for the next interstitial, and brings the banner back, whenever one failed to load or "
             "show or was closed.");
    type.base<Component>();
}

} // namespace peel
