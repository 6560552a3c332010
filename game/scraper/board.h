#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace peel {

// A board the spiral shoves aside: confetti and its reward when hit.
class board : public Component {
public:
    Ref<ParticleSystem> popers;
    Ref<GameObject> coins;

    void onCollisionEnter(const Collision& collision) override;
};

} // namespace peel
