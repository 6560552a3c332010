#pragma once
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"

namespace peel {

// A stick figure that tips over when a spiral reaches it.
class stickman : public Component {
public:
    Ref<Transform> moveup;
    Ref<ParticleSystem> partypopers;

    void onTriggerEnter(Collider& other) override;

    // The angle about z the tipped part ends at.
    static constexpr float TippedAngle = 106;
};

} // namespace peel
