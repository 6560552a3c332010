#pragma once
#include <vector>

#include "engine/core/component.h"

namespace peel {

class RigidbodyInterpolationPhysics;

// Runs the physics simulation itself, one step per fixed step, so that the
// bodies in `Interpolators` can be drawn between steps. One per scene.
class ManagerSimulationPhysics : public Component {
public:
    // The scene's manager: the last one created.
    static Ref<ManagerSimulationPhysics> Instance;

    // The registered bodies, in order of registration.
    std::vector<Ref<RigidbodyInterpolationPhysics>> Interpolators;

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;
};

} // namespace peel
