#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace peel {

// A brick wall: its loose pieces, which fly apart when a spiral bursts it.
class bricks : public Component {
public:
    std::vector<Ref<GameObject>> childern;
};

} // namespace peel
