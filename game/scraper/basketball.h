#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace peel {

// A goal hoop that pays out when the spiral drops through it.
class basketball : public Component {
public:
    Ref<GameObject> basket;
    Ref<Transform> board;
    Ref<ParticleSystem> coins;
    Ref<ParticleSystem> partypopers;

    void onTriggerEnter(Collider& other) override;
};

} // namespace peel
