#pragma once
#include "engine/core/component.h"

namespace peel {

// At the root of a player's input layout: at its first frame every device
// component of the layout takes the settings stored for this player in the
// scene's configuration (ManagerInputController), found by the name of the
// device's parent object (the virtual input) and its own name (the device).
class InputConfigurationController : public Component {
public:
    void start() override;
    void onDestroy() override;

    // Applies the configuration to every device of the layout, naming each
    // device without a template in the log (touchscreen devices excepted).
    void Configure();
    // The same again without naming the missing templates a second time,
    // and the layout's prompts written anew (a rebinding does this for the
    // player's running layouts).
    void Reconfigure();
    int playerIndex() const { return playerIndex_; }

private:
    void apply(bool reportMissing);
    int playerIndex_ = 0;
    bool registered_ = false;
};

} // namespace peel
