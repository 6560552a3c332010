/*
 * Hands MaxFPS to the engine's time settings once, on awake, so changing the field afterwards does
 * not alter the target rate by itself.
 */
#include "kit/foundations/application_framerate_controller.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ApplicationFramerateController::awake() {
    engine().time().targetFrameRate = MaxFPS;
}

PEEL_REFLECT(ApplicationFramerateController, "ApplicationFramerateController") {
    type.doc("Sets the target frame rate when created.");
    type.base<Component>()
        .field("MaxFPS", &ApplicationFramerateController::MaxFPS)
        .doc("The target frame rate set at creation.");
}

} // namespace peel
