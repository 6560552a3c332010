/*
 * Builds a looping audio source on its own object and keeps it as the game's single music voice.
 * The first component to wake claims the static instance in awake and creates the source; start
 * then applies the game settings and plays. Later copies return early from both and never get a
 * source, so source() is null on them.
 */
#include "game/services/music_player.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "game/services/game_settings.h"

namespace peel {

Ref<MusicPlayer> MusicPlayer::instance;

void MusicPlayer::awake() {
    // The managers' object of a later scene goes away with its copies.
    if (instance && instance.get() != this) return;
    instance = this;
    auto& source = gameObject().addComponent<AudioSource>();
    // Playback is left to start, so that GameSettings::apply runs before the first sound.
    source.playOnAwake = false;
    source.clip = music;
    source.loop = true;
    source.volume = volume;
    source.outputAudioMixerGroup = mixerGroup;
    source_ = &source;
}

void MusicPlayer::start() {
    // A copy must not apply the settings or play; only the claimed instance goes on.
    if (instance.get() != this) return;
    GameSettings::apply(engine());
    if (source_ && music && !source_->isPlaying()) source_->play();
}

PEEL_REFLECT(MusicPlayer, "MusicPlayer") {
    type.doc("The game's music: one loop that starts with the first scene and plays on across scene loads "
             "(it sits on the persistent managers' object).");
    type.base<Component>()
        .field("music", &MusicPlayer::music)
        .doc("The music clip, looped.")
        .field("mixerGroup", &MusicPlayer::mixerGroup)
        .doc("The mixer group the music plays through.")
        .field("volume", &MusicPlayer::volume)
        .doc("Music volume, 0 to 1.");
}

} // namespace peel
