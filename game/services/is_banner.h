#pragma once
#include "engine/core/component.h"
#include "game/services/ad_subscriptions.h"

namespace peel {

// Logs the banner's events and asks for a new banner after a failed load or
// a dismissed screen.
class ISBanner : public Component {
public:
    void start() override;
    void onDestroy() override;

private:
    AdSubscriptions subscriptions_{*this};
};

} // namespace peel
