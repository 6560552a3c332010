// The kit's fixed-step simulation: the manager, interpolated bodies, time
// scale and frame rate.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/application_framerate_controller.h"
#include "kit/foundations/manager_simulation_physics.h"
#include "kit/foundations/rigidbody_interpolation_physics.h"
#include "kit/foundations/world_time_controller.h"

namespace peel {

Ref<ManagerSimulationPhysics> ManagerSimulationPhysics::Instance;

// Switches the world's automatic stepping off, so that it advances by the simulate() call in
// fixedUpdate(). A second manager takes over Instance, and bodies that start afterwards register
// with that one.
void ManagerSimulationPhysics::awake() {
    Instance = Ref<ManagerSimulationPhysics>(this);
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->setAutoSimulation(false);
}

void ManagerSimulationPhysics::fixedUpdate() {
    // Bodies leave the drawn pose before the step, so the blend never feeds the simulation.
    for (size_t i = 0; i < Interpolators.size(); ++i)
        if (auto* body = Interpolators[i].get()) body->RevertTransform();
    // Stepping by the engine's current fixedDeltaTime means a change made by
    // WorldTimeController::update() also changes the length of the steps taken here.
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->simulate(engine().time().fixedDeltaTime);
    // Recording has to follow simulate(): it makes the pose just computed the current one and the
    // pose recorded before it the previous one, the pair that update() blends.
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
    // A manager that has been replaced leaves both Instance and the simulation mode to its
    // successor.
    if (Instance.get() != this) return;
    Instance.reset();
    // A scene without a manager goes back to the engine's own simulation.
    if (PhysicsWorld* world = physicsWorldOf(engine())) world->setAutoSimulation(true);
}

// Both parts are recorded whatever the two flags say, so a part whose interpolation is switched on
// later already has recent poses.
void RigidbodyInterpolationPhysics::UpdateTransform() {
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform().localPosition();
    currentLocalRotation = transform().localRotation();
}

// At 0 the body sits on the previous pose and at 1 on the current one, so what is drawn trails the
// simulation by up to one step.
void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    float t = std::clamp(lerp, 0.0f, 1.0f);
    if (InterpolatePosition)
        transform().setLocalPosition(previousLocalPosition +
                                     (currentLocalPosition - previousLocalPosition) * t);
    if (InterpolateRotation)
        transform().setLocalRotation(math::slerp(previousLocalRotation, currentLocalRotation, t));
}

// Parts that are not interpolated are left alone, so a value written to them between steps
// survives. One written to an interpolated part is lost unless ResetTransform() is called right
// after the write.
void RigidbodyInterpolationPhysics::RevertTransform() {
    if (InterpolatePosition) transform().setLocalPosition(currentLocalPosition);
    if (InterpolateRotation) transform().setLocalRotation(currentLocalRotation);
}

void RigidbodyInterpolationPhysics::ResetTransform() {
    currentLocalPosition = previousLocalPosition = transform().localPosition();
    currentLocalRotation = previousLocalRotation = transform().localRotation();
}

void RigidbodyInterpolationPhysics::start() {
    // The pose fields start at the origin; without this, the first blend would begin there instead
    // of where the body was placed.
    ResetTransform();
    // Without a manager the body is simply not interpolated.
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.get();
    if (!manager) return;
    manager->Interpolators.push_back(Ref<RigidbodyInterpolationPhysics>(this));
    registered_ = true;
}

void RigidbodyInterpolationPhysics::onTransformParentChanged() {
    UpdateTransform();
}

void RigidbodyInterpolationPhysics::onDestroy() {
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.get();
    if (!manager || !registered_) return;
    auto& list = manager->Interpolators;
    // Clears every entry for this body and keeps the others in order of registration; std::remove
    // alone would not shorten the list.
    list.erase(std::remove(list.begin(), list.end(), Ref<RigidbodyInterpolationPhysics>(this)), list.end());
}

void WorldTimeController::setTimeScale(float value) {
    timeScale = std::clamp(value, 0.0f, 1.0f);
}

void WorldTimeController::update() {
    Time& t = engine().time();
    t.timeScale = timeScale;
    // Worked from the initial step, since scaling t.fixedDeltaTime itself would shrink it again
    // every frame. At scale 0.5 a 0.02 step becomes 0.01; at 0.1 it would be 0.002 and is held at
    // 0.004.
    t.fixedDeltaTime = std::clamp(initialFixedDeltaTime * timeScale, 0.004f, 0.1f);
}

void ApplicationFramerateController::awake() {
    engine().time().targetFrameRate = MaxFPS;
}

PEEL_REFLECT(ManagerSimulationPhysics, "ManagerSimulationPhysics") {
    type.base<Component>();
}

PEEL_REFLECT(RigidbodyInterpolationPhysics, "RigidbodyInterpolationPhysics") {
    type.base<Component>()
        .field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
        .field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation)
        .operation("UpdateTransform", &RigidbodyInterpolationPhysics::UpdateTransform)
        .operation("Interpolate", &RigidbodyInterpolationPhysics::Interpolate)
        .operation("RevertTransform", &RigidbodyInterpolationPhysics::RevertTransform)
        .operation("ResetTransform", &RigidbodyInterpolationPhysics::ResetTransform);
}

PEEL_REFLECT(WorldTimeController, "WorldTimeController") {
    type.base<Component>()
        .stored("timeScale", &WorldTimeController::timeScale, InspectorRange(0, 1))
        .stored("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime)
        .property("TimeScale", &WorldTimeController::TimeScale, &WorldTimeController::setTimeScale);
}

PEEL_REFLECT(ApplicationFramerateController, "ApplicationFramerateController") {
    type.base<Component>().field("MaxFPS", &ApplicationFramerateController::MaxFPS);
}

} // namespace peel
