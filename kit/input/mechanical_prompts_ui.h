#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "kit/input/input_postprocess_controller.h"

namespace peel {

// A text that lists, for each virtual input of the layout, the keys and
// buttons bound to it on the device in use ("Jump = Space MouseRight"). It
// follows the layout switch above it: keyboard and mouse, or gamepad; the
// touchscreen has no prompts and leaves the last text.
class MechanicalPromptsUI : public Component {
public:
    void awake() override;
    // The prompt text for a list of device names (what the switch writes).
    std::string promptsFor(std::initializer_list<const char*> devices) const;
    // Writes the prompts of the device in use again, after its controls
    // changed (a rebinding); nothing before the first switch.
    void Refresh();

private:
    void UpdatePrompts(std::initializer_list<const char*> devices);
    std::vector<Ref<InputPostprocessController>> postprocessors;
    Ref<Text> label;
    bool gamepad_ = false; // which list the last switch wrote
    bool shown_ = false;   // a switch has written the prompts
};

} // namespace peel
