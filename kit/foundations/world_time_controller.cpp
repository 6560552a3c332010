/*
 * Pushes a wanted time scale into the engine's Time on every update, together with a fixed step
 * scaled to match. The setter only stores a value clamped to 0..1; update() makes it effective, so
 * a scale or step written to Time elsewhere lasts only until the next update.
 */
#include "kit/foundations/world_time_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void WorldTimeController::setTimeScale(float value) {
    timeScale = std::clamp(value, 0.0f, 1.0f);
}

void WorldTimeController::update() {
    Time& t = engine().time();
    t.timeScale = timeScale;
    // With 0.02, scale 0.5 gives a step of 0.01; scale 0.1 gives 0.002, which is raised to 0.004,
    // so the step stays above zero even at scale 0.
    t.fixedDeltaTime = std::clamp(initialFixedDeltaTime * timeScale, 0.004f, 0.1f);
}

PEEL_REFLECT(WorldTimeController, "WorldTimeController") {
    type.doc("Drives the global time scale and keeps the fixed step at the same real-time rate, so slow "
             "motion still simulates smoothly.");
    type.base<Component>()
        .stored("timeScale", &WorldTimeController::timeScale, InspectorRange(0, 1))
        .doc("The wanted global time scale.")
        .stored("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime)
        .doc("Fixed step length in seconds at time scale 1.")
        .property("TimeScale", &WorldTimeController::TimeScale, &WorldTimeController::setTimeScale)
        .doc("The global time scale; setting it also sets the fixed step to initialFixedDeltaTime times the "
             "scale.");
}

} // namespace peel
