#pragma once
#include "engine/core/component.h"
#include "game/services/ad_subscriptions.h"

namespace peel {

// Brings the banner back after a rewarded video granted its reward or
// failed to show.
class ISRewarded : public Component {
public:
    void start() override;
    void onDestroy() override;

private:
    AdSubscriptions subscriptions_{*this};
};

} // namespace peel
