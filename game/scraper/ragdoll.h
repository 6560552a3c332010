#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

namespace peel {

// A ragdoll figure whose bodies are flung forward, up and left by a spiral.
// A figure stands on bodies held kinematic until then: the shove lets each
// of them go before it pushes it.
class ragdoll : public Component {
public:
    std::vector<Ref<Rigidbody>> rb;

    void onTriggerEnter(Collider& other) override;
};

} // namespace peel
