#pragma once
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "kit/input/named_control.h"

namespace peel {

// One line of a rebinding panel: shows the control a player's device is
// bound to for a virtual input, and after StartRebind (a UI button's click)
// takes the next key, button or axis of that device as the new binding,
// through ManagerInputController::Rebind (applied at once, saved for the
// next start). Escape gives up. Every field in FieldNames gets the control:
// a stick or mouse axis names both halves of an axis.
class InputRebindButtonUI : public Component {
public:
    int PlayerIndex = 0;
    std::string InputName;
    std::string DeviceName = "Keyboard"; // "Keyboard", "Mouse" or "Gamepad"
    std::vector<std::string> FieldNames{"Name"};
    Ref<Text> Label;

    void StartRebind();
    void CancelRebind();
    bool listening() const { return listening_; }

    void update() override;

private:
    std::string current() const;
    bool listening_ = false;
    uint64_t startFrame_ = 0;
};

} // namespace peel
