#pragma once
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace peel {

class Text;

// The loss panel's encouragement, which follows how far the run got: a
// crash at the first wall says how to get past it, one near the finish
// "So close!". Set when the panel shows, with the coins the run took, which
// the wallet keeps.
class LossMessage : public Component {
public:
    Ref<Text> label;
    Ref<Text> coinsLabel;

    void onEnable() override;

    // The words for a run that came `progress` of the way (none: not
    // known), having burst `wallsBurst` of the course's walls.
    static std::string encouragement(std::optional<float> progress, int wallsBurst, int wallsInLevel);
};

} // namespace peel
