#pragma once
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace peel {

class Image;
class Text;

// A switch of the settings panel for one of the player's switches (the
// settings key "sound", "music" or "vibration"): its label reads "ON" or
// "OFF" and its indicator takes the on or off colour. Wire the switch's
// button to Toggle.
class SettingsToggle : public Component {
public:
    std::string key;
    Ref<Text> label;
    Ref<Image> indicator;
    Color onColor{0.22f, 0.75f, 0.32f, 1};
    Color offColor{0.45f, 0.47f, 0.55f, 1};

    void onEnable() override;
    // Flips the switch, keeps it in the settings and applies it at once.
    void Toggle();
    bool isOn();

private:
    void show();
};

} // namespace peel
