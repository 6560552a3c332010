#pragma once

namespace peel {

class Engine;

// What the platform knows of the device it runs on.
struct DeviceInfo {
    // A phone or tablet: a touch screen is the main input, and the device's
    // vibrator is the game's haptics. The browser says so for a phone's page.
    bool mobile = false;

    // The engine's one, made on first use.
    static DeviceInfo& of(Engine& engine);
};

} // namespace peel
