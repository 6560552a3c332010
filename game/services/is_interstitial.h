#pragma once
#include "engine/core/component.h"
#include "game/services/ad_subscriptions.h"

namespace peel {

// Asks for the next interstitial, and brings the banner back, whenever one
// failed to load or show or was closed.
class ISInterstitial : public Component {
public:
    void onEnable() override;
    void onDestroy() override;

private:
    AdSubscriptions subscriptions_{*this};
};

} // namespace peel
