/*
 * Ties a label and an indicator to one switch kept by GameSettings under `key`. No on or off state
 * is held here: isOn() asks GameSettings each time, and both enabling and Toggle end in show().
 */
#include "game/services/settings_toggle.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/services/game_settings.h"

namespace peel {

bool SettingsToggle::isOn() {
    return GameSettings::isOn(engine(), key.c_str());
}

// Read again on each enabling, so a change made elsewhere while the panel was hidden shows up.
void SettingsToggle::onEnable() {
    show();
}

// The new value is set before show() asks for it back, so the label tells what GameSettings
// reports rather than what was requested.
void SettingsToggle::Toggle() {
    GameSettings::set(engine(), key.c_str(), !isOn());
    show();
}

void SettingsToggle::show() {
    const bool on = isOn();
    if (label) label->setText(on ? "ON" : "OFF");
    if (indicator) indicator->color = on ? onColor : offColor;
}

PEEL_REFLECT(SettingsToggle, "SettingsToggle") {
    type.doc("A switch of the settings panel for one of the player's switches (the settings key \"sound\", "
             "\"music\" or \"vibration\"): its label reads \"ON\" or \"OFF\" and its indicator takes the on "
             "or off colour.");
    type.base<Component>()
        .field("key", &SettingsToggle::key)
        .doc("The settings key the switch keeps (1 on, 0 off).")
        .field("label", &SettingsToggle::label)
        .doc("The switch's text.")
        .field("indicator", &SettingsToggle::indicator)
        .doc("The image coloured by the switch's state.")
        .field("onColor", &SettingsToggle::onColor)
        .doc("Colour of the indicator when on.")
        .field("offColor", &SettingsToggle::offColor)
        .doc("Colour of the indicator when off.")
        .operation("Toggle", &SettingsToggle::Toggle)
        .doc("Flips the switch, keeps it in the settings and applies it at once.");
}

} // namespace peel
