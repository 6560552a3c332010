/*
 * Turns the advertising service's banner events into log lines and, after a failed load or a
 * dismissed screen, into a new request through ISManager. The handlers are registered in start and
 * dropped in onDestroy; without an advertising service none are registered.
 */
#include "game/services/is_banner.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/advertising.h"
#include "game/services/is_manager.h"

namespace peel {

namespace {
// The manager is looked up when the event arrives, so an event without one does nothing.
// LoadBannerAds checks the network itself, so a failure while offline sends no new request.
void reloadBanner() {
    if (ISManager::instance) ISManager::instance->LoadBannerAds();
}
} // namespace

void ISBanner::start() {
    Advertising* ads = engine().find<Advertising>();
    if (!ads) return;
    subscriptions_.add(ads->onBannerAdClickedEvent, [] { logInfo("onBannerAdClickedEvent"); });
    subscriptions_.add(ads->onBannerAdLeftApplicationEvent,
                       [] { logInfo("onBannerAdLeftApplicationEvent"); });
    subscriptions_.add(ads->onBannerAdLoadedEvent, [] { logInfo("onBannerAdLoadedEvent"); });
    subscriptions_.add(ads->onBannerAdLoadFailedEvent, [](AdError error) {
        logInfo(error.getDescription());
        reloadBanner();
    });
    subscriptions_.add(ads->onBannerAdScreenDismissedEvent, [] {
        logInfo("onBannerAdScreenDismissedEvent");
        reloadBanner();
    });
    subscriptions_.add(ads->onBannerAdScreenPresentedEvent,
                       [] { logInfo("onBannerAdScreenPresentedEvent"); });
}

void ISBanner::onDestroy() {
    subscriptions_.clear();
}

PEEL_REFLECT(ISBanner, "ISBanner") {
    type.doc("Logs the banner's events and asks for a new banner after a failed load or a dismissed screen.");
    type.base<Component>();
}

} // namespace peel
