/*
 * Shows one on/off setting and flips it. No copy of the value is kept here: isOn asks GameSettings
 * each time, so Toggle writes the opposite of the current value and show then reads the result
 * back.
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

void SettingsToggle::onEnable() {
    // The setting may have changed while the switch was hidden, so it is read again.
    show();
}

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
    type.base<Component>()
        .field("key", &SettingsToggle::key)
        .field("label", &SettingsToggle::label)
        .field("indicator", &SettingsToggle::indicator)
        .field("onColor", &SettingsToggle::onColor)
        .field("offColor", &SettingsToggle::offColor)
        .operation("Toggle", &SettingsToggle::Toggle);
}

} // namespace peel
