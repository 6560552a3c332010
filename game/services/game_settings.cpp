/*
 * Stores the switches as 1 or 0 and carries the sound and music ones over to the mute flags of the
 * mixer groups.
 */
#include "game/services/game_settings.h"

#include "engine/audio/audio_mixer_group.h"
#include "engine/core/engine.h"
#include "engine/services/settings_store.h"
#include "game/services/audio_manager.h"
#include "game/services/music_player.h"

namespace peel {

bool GameSettings::isOn(Engine& engine, const char* key) {
    const SettingsStore* store = engine.find<SettingsStore>();
    return !store || store->getInt(key, 1) != 0;
}

void GameSettings::set(Engine& engine, const char* key, bool on) {
    if (SettingsStore* store = engine.find<SettingsStore>()) store->setInt(key, on ? 1 : 0);
    apply(engine);
}

// A manager that does not exist yet, or has no mixer group, is skipped; its group follows the
// switch from the next call on. The vibration switch is not touched here.
void GameSettings::apply(Engine& engine) {
    if (AudioManager* audio = AudioManager::instance.get())
        if (audio->mixerGroup) audio->mixerGroup->mute = !isOn(engine, Sound);
    if (MusicPlayer* music = MusicPlayer::instance.get())
        if (music->mixerGroup) music->mixerGroup->mute = !isOn(engine, Music);
}

} // namespace peel
