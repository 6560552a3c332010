#pragma once
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "kit/input/input_component_controller.h"

namespace peel {

// An on-screen button: pressed from the pointer-down on its UI button until
// the frame after the pointer-up, so a tap within one frame still reads as
// one frame pressed. Needs a UI button on its object.
class TouchscreenButtonController : public InputComponentController {
public:
    void start() override;

private:
    Routine ReleaseButton();
    Ref<Button> button;
};

} // namespace peel
