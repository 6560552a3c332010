#include "kit/foundations/manager_simulation_physics.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/rigidbody_interpolation_physics.h"

namespace peel {

Ref<ManagerSimulationPhysics> ManagerSimulationPhysics::Instance;

void ManagerSimulationPhysics::awake() {
    Instance = Ref<ManagerSimulationPhysics>(this);
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->setAutoSimulation(false);
}

void ManagerSimulationPhysics::fixedUpdate() {
    // Bodies leave the drawn pose before the step, so the blend never feeds the simulation.
    for (size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* body = Interpolators[i].get()) body->RevertTransform();
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->simulate(engine().time().fixedDeltaTime);
    for (size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* body = Interpolators[i].get()) body->UpdateTransform();
}

void ManagerSimulationPhysics::update() {
    // From the loop's own accumulator rather than the gap between the frame
    // and fixed clocks: that gap stays wrong for good after a frame whose
    // surplus steps were dropped.
    float lerp = engine().time().fixedStepFraction();
    for (size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* body = Interpolators[i].get()) body->Interpolate(lerp);
}

void ManagerSimulationPhysics::onDestroy() {
    if (Instance.get() != this) return;
    Instance.reset();
    // A scene without a manager goes back to the engine's own simulation.
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->setAutoSimulation(true);
}

PEEL_REFLECT(ManagerSimulationPhysics, "ManagerSimulationPhysics") {
    type.doc("Runs the physics simulation itself, one step per fixed step, so that the bodies in "
             "Interpolators can be drawn between steps.");
    type.base<Component>();
}

} // namespace peel
