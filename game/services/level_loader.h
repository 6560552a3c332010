#pragma once
#include "engine/core/component.h"

namespace peel {

// The boot scene's one job: load the level the player has reached.
class LevelLoader : public Component {
public:
    void awake() override;
    void start() override;
};

} // namespace peel
