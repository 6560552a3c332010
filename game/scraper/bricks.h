#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace peel {

// A brick wall: its loose pieces, which fly apart when a spiral bursts it,
// and the dust that bursts with them.
class bricks : public Component {
public:
    std::vector<Ref<GameObject>> childern;
    Ref<ParticleSystem> dust;
};

} // namespace peel
