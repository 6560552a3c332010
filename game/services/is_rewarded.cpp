/*
 * Reacts to two rewarded-video events, the granted reward and the failed show, by showing the
 * banner that ISManager hid before the video. Its subscriptions are made in start, if there is an
 * advertising service, and cleared in onDestroy.
 */
#include "game/services/is_rewarded.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/advertising.h"
#include "game/services/is_manager.h"

namespace peel {

void ISRewarded::start() {
    Advertising* ads = engine().find<Advertising>();
    if (!ads) return;
    subscriptions_.ignore(ads->onRewardedVideoAdOpenedEvent);
    subscriptions_.ignore(ads->onRewardedVideoAdClosedEvent);
    subscriptions_.ignore(ads->onRewardedVideoAvailabilityChangedEvent);
    subscriptions_.ignore(ads->onRewardedVideoAdStartedEvent);
    subscriptions_.ignore(ads->onRewardedVideoAdEndedEvent);
    // The placement is not used. The banner call reaches the service, so the instance is tested
    // again before RewardCallBacks rather than assumed to be still there.
    subscriptions_.add(ads->onRewardedVideoAdRewardedEvent, [](AdPlacement) {
        if (!ISManager::instance) return;
        ISManager::instance->ShowBannerAds();
        if (ISManager::instance) ISManager::instance->RewardCallBacks();
    });
    subscriptions_.add(ads->onRewardedVideoAdShowFailedEvent, [](AdError) {
        if (ISManager::instance) ISManager::instance->ShowBannerAds();
    });
}

void ISRewarded::onDestroy() {
    subscriptions_.clear();
}

PEEL_REFLECT(ISRewarded, "ISRewarded") {
    type.doc("Brings the banner back after a rewarded video granted its reward or failed to show.");
    type.base<Component>();
}

} // namespace peel
