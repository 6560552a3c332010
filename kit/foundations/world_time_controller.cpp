/*
 * Writes the time scale and a matching fixed step into the engine clock every frame, so a value
 * given to setTimeScale reaches the clock at the next update().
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
    // With the default step the lower bound takes over below scale 0.2, so even scale 0 leaves a
    // step of 0.004.
    t.fixedDeltaTime = std::clamp(initialFixedDeltaTime * timeScale, 0.004f, 0.1f);
}

PEEL_REFLECT(WorldTimeController, "WorldTimeController") {
    type.base<Component>()
        .stored("timeScale", &WorldTimeController::timeScale, InspectorRange(0, 1))
        .stored("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime)
        .property("TimeScale", &WorldTimeController::TimeScale, &WorldTimeController::setTimeScale);
}

} // namespace peel
