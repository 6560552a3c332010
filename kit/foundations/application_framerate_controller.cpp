/*
 * Copies the configured cap into the engine's target frame rate once, on awake; a later change to
 * MaxFPS does nothing here.
 */
#include "kit/foundations/application_framerate_controller.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ApplicationFramerateController::awake() {
    engine().time().targetFrameRate = MaxFPS;
}

PEEL_REFLECT(ApplicationFramerateController, "ApplicationFramerateController") {
    type.base<Component>().field("MaxFPS", &ApplicationFramerateController::MaxFPS);
}

} // namespace peel
