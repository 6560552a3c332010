#pragma once
#include "engine/core/component.h"

namespace peel {

// What a level shows while it waits, frozen, for the first press (the
// wallet, the way to the shop). It goes for good once time runs: the run
// has started.
class StartScreen : public Component {
public:
    void update() override;
};

} // namespace peel
