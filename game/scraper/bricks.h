#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace peel {

// A brick wall: its loose pieces, which fly apart when a spiral bursts it,
// and the dust that bursts with them. A tough wall (a stone wall) stands
// against a coil peeled for less than `toughness` seconds: that coil is
// spent on it and the scraper crashes into the wall.
class bricks : public Component {
public:
    std::vector<Ref<GameObject>> childern;
    Ref<ParticleSystem> dust;
    float toughness = 0;
};

} // namespace peel
