#pragma once

namespace peel {

class Engine;

// The player's switches, kept in the settings beside the progress: sound
// effects, music and vibration, each 1 (on, the default) or 0. Changing one
// takes effect at once.
struct GameSettings {
    static constexpr const char* Sound = "sound";
    static constexpr const char* Music = "music";
    static constexpr const char* Vibration = "vibration";

    // On unless the store says 0; on without a store.
    static bool isOn(Engine& engine, const char* key);
    static void set(Engine& engine, const char* key, bool on);
    // Mutes the effects' and the music's mixer groups as the switches say.
    static void apply(Engine& engine);
};

} // namespace peel
