/*
 * Plays catalogue sounds by name through audio sources that awake adds to the manager's own
 * object, one per entry. A request looks the name up, rewrites the source's volume and pitch
 * around the entry's base values, then plays or pauses it, so awake must have run before a sound
 * can be heard. Unknown names only log a warning, and an entry whose source is gone is skipped
 * silently.
 */
#include "game/services/audio_manager.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

Ref<AudioManager> AudioManager::instance;

namespace {
// A uniform number in [-variance/2, +variance/2], both ends included.
float spread(Random& random, float variance) {
    // The top 24 bits give a whole number from 0 to 16777215, which a float holds exactly, so u
    // runs from 0 to 1. With variance 0.2 the result lies between -0.1 and 0.1.
    float half = variance * 0.5f;
    float u = float(random.nextU32() >> 8) * (1.0f / 16777215.0f);
    return -half + 2.0f * half * u;
}
} // namespace

void AudioManager::awake() {
    if (instance && instance.get() != this) {
        scene().destroy(gameObject());
    } else {
        instance = this;
        scene().dontDestroyOnLoad(gameObject());
    }
    for (Sound& s : sounds) {
        auto& source = gameObject().addComponent<AudioSource>();
        // The catalogue decides when a sound plays, never the source itself.
        source.playOnAwake = false;
        source.clip = s.clip;
        source.loop = s.loop;
        source.outputAudioMixerGroup = mixerGroup;
        s.source = &source;
    }
}

Sound* AudioManager::find(const std::string& sound) {
    for (Sound& s : sounds)
        if (s.name == sound) return &s;
    return nullptr;
}

void AudioManager::vary(Sound& s) {
    Random& random = engine().looksRandom();
    float r = spread(random, s.volumeVariance);
    float rp = spread(random, s.pitchVariance);
    s.source->volume = s.volume * (1 + r);
    s.source->pitch = s.pitch * (1 + rp);
}

void AudioManager::Play(std::string sound) {
    Sound* s = find(sound);
    if (!s) {
        logWarning("Sound: " + sound + " not found!");
        return;
    }
    if (!s->source) return; // its source was removed from the object
    vary(*s);
    s->source->play();
}

void AudioManager::Pause(std::string sound) {
    Sound* s = find(sound);
    if (!s) {
        logWarning("Sound: " + sound + " not found!");
        return;
    }
    if (!s->source) return;
    vary(*s);
    s->source->pause();
}

void AudioManager::HitMethod() {
    Play("hit" + std::to_string(hitNo_));
    // Steps from 0 to 5 and back to 0, even when the name just asked for was not in the catalogue.
    hitNo_ = hitNo_ < 5 ? hitNo_ + 1 : 0;
}

PEEL_REFLECT(AudioManager, "AudioManager") {
    type.doc("Plays the game's sound effects by name. The first manager created keeps its object across "
             "scene loads and serves every level; a later one removes its own object.");
    type.base<Component>()
        .field("mixerGroup", &AudioManager::mixerGroup)
        .doc("Output group of every sound's audio source.")
        .field("sounds", &AudioManager::sounds)
        .doc("The catalogue, in inspector order.")
        .operation("Play", &AudioManager::Play)
        .doc("Plays the named sound from its start with a slightly varied volume and pitch.")
        .operation("Pause", &AudioManager::Pause)
        .doc("Pauses the named sound's source.")
        .operation("HitMethod", &AudioManager::HitMethod)
        .doc("Plays \"hit0\" to \"hit5\" in rotation.");
}

} // namespace peel
