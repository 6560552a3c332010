/*
 * Plays one main sound and a set of overlapping one-shots, keeping clip, position and activity for
 * each itself and mirroring them to backend voices. Playing goes through startSound() and ending
 * through endSound(), while advance() moves the positions, ends finished sounds and passes current
 * volume and pitch to the voices. Backend calls depend on the source being attached to an audio
 * system and on the sound having a voice; without either, the state still runs on. The pause flag
 * is shared by the main sound and the one-shots.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

AudioSource::~AudioSource() {
    detach();
}

// Runs from both onDestroy() and the destructor; the null check makes the second call do nothing.
// Voices must be given back before system_ is cleared, because endSound() reaches the backend
// through it.
void AudioSource::detach() {
    if (!system_) return;
    endSound(main_, true);
    for (auto& s : oneShots_)
        endSound(s, true);
    oneShots_.clear();
    system_->remove(*this);
    system_ = nullptr;
}

AudioBackend* AudioSource::backend() const {
    return system_ ? &system_->backend() : nullptr;
}

// Attaches the source if it has no system yet. startSound() calls this too, so a source played
// before it was attached gets another chance.
void AudioSource::awake() {
    if (!system_)
        if (auto* sys = engine().find<AudioSystem>()) sys->add(*this);
}

// Runs at every enabling, not just the first, so a source switched off and on again starts its
// clip from the beginning.
void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    detach();
}

// The mute test comes first and yields 0 without touching playback. Otherwise a volume of 0.5 in a
// group at 0.8 gives 0.4; negative volumes count as 0.
float AudioSource::effectiveVolume() const {
    if (mute) return 0;
    float v = std::max(0.0f, volume);
    if (outputAudioMixerGroup) v *= outputAudioMixerGroup->effectiveVolume();
    return v;
}

void AudioSource::startSound(Sound& s, const std::shared_ptr<AudioClip>& c, bool looping) {
    if (!system_) awake();
    // The state is filled in before the backend is consulted, so position and isPlaying() work
    // even without a device. startFrame lets advance() leave the sound at 0 during the frame it
    // started in.
    s.clip = c;
    s.position = 0;
    s.active = true;
    s.looping = looping;
    s.startFrame = engine().time().frameCount;
    AudioBackend* b = backend();
    if (!b) return;
    // The main sound keeps its voice between plays and reuses it here; a new one-shot arrives
    // without one.
    if (!s.voice) s.voice = b->createVoice();
    if (!s.voice) return; // the device is out of voices: the state is kept all the same
    // Gain and pitch go first, so that a reused voice does not begin with the values of its
    // previous sound.
    b->setGain(s.voice, effectiveVolume() * s.volumeScale * system_->masterVolume);
    b->setPitch(s.voice, std::max(0.0f, pitch));
    b->play(s.voice, c, 0, looping);
    if (paused_) b->pause(s.voice);
}

// With release false the voice is stopped but kept for the next play; with true it is destroyed
// and its number zeroed, so that it cannot be destroyed twice. The state is reset even when there
// is no voice.
void AudioSource::endSound(Sound& s, bool release) {
    AudioBackend* b = backend();
    if (b && s.voice) {
        b->stop(s.voice);
        if (release) {
            b->destroyVoice(s.voice);
            s.voice = 0;
        }
    }
    s.active = false;
    s.position = 0;
}

namespace {
bool canPlay(const AudioSource& s) {
    if (s.enabled() && s.gameObject().activeInHierarchy()) return true;
    logWarning(cat("Audio: cannot play a disabled audio source (", s.gameObject().name(), ")"));
    return false;
}
} // namespace

void AudioSource::play() {
    if (!canPlay(*this)) return;
    paused_ = false;
    // Playing with no clip still ends the sound that was running, so the old clip does not carry
    // on.
    if (!clip) {
        endSound(main_, false);
        return;
    }
    startSound(main_, clip, loop);
    ++playCount_;
    // One-shots held by a pause go on again.
    if (AudioBackend* b = backend())
        for (auto& s : oneShots_)
            if (s.voice) b->resume(s.voice);
}

void AudioSource::pause() {
    if (paused_) return;
    paused_ = true;
    if (AudioBackend* b = backend()) {
        // The main sound's voice outlives the sound, hence the check that it is active; one-shots
        // lose theirs when they end.
        if (main_.active && main_.voice) b->pause(main_.voice);
        for (auto& s : oneShots_)
            if (s.voice) b->pause(s.voice);
    }
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioBackend* b = backend()) {
        if (main_.active && main_.voice) b->resume(main_.voice);
        for (auto& s : oneShots_)
            if (s.voice) b->resume(s.voice);
    }
}

void AudioSource::stop() {
    paused_ = false;
    endSound(main_, false);
    for (auto& s : oneShots_)
        endSound(s, true);
    oneShots_.clear();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        logWarning(cat("Audio: PlayOneShot without a clip (", gameObject().name(), ")"));
        return;
    }
    if (!canPlay(*this)) return;
    paused_ = false;
    Sound s;
    // The factor stays with the sound because advance() multiplies it into the gain again at each
    // update.
    s.volumeScale = std::max(0.0f, volumeScale);
    oneShots_.push_back(s);
    startSound(oneShots_.back(), oneShot, false);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (main_.active) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Sound& s) { return s.active; });
}

int AudioSource::oneShotsPlaying() const {
    return int(std::count_if(oneShots_.begin(), oneShots_.end(), [](const Sound& s) { return s.active; }));
}

// Out-of-range times are clamped: 5 on a 3-second clip becomes 3, and the next moving step then
// ends the sound or, if looping, wraps it.
void AudioSource::setTime(float seconds) {
    if (!main_.active || !main_.clip) return;
    main_.position = std::clamp(seconds, 0.0f, main_.clip->length());
    if (AudioBackend* b = backend(); b && main_.voice) {
        // The backend has no seek, so the voice is played anew from the offset. That starts it
        // sounding, which is why a paused source must be paused again.
        b->play(main_.voice, main_.clip, main_.position, main_.looping);
        if (paused_) b->pause(main_.voice);
    }
}

// Brings the sounds forward by dt scaled by pitch, for the given frame number. A sound whose
// startFrame equals that number is not moved, as dt covers time before it began.
void AudioSource::advance(float dt, uint64_t frame) {
    // Changing the clip of a playing source ends its sound.
    if (main_.active && main_.clip != clip) endSound(main_, false);
    AudioBackend* b = backend();
    float gain = effectiveVolume() * (system_ ? system_->masterVolume : 1);
    float rate = std::max(0.0f, pitch);
    auto move = [&](Sound& s) {
        if (!s.active) return;
        if (!paused_ && s.startFrame != frame) {
            s.position += dt * rate;
            float length = s.clip ? s.clip->length() : 0;
            if (s.position >= length) {
                // A 2-second loop at 1.9 advanced by 0.2 reaches 2.1 and wraps to 0.1; fmod also
                // copes with a step longer than the clip. The length test avoids a remainder by
                // zero, so an empty clip ends even when looping.
                if (s.looping && length > 0) {
                    s.position = std::fmod(s.position, length);
                } else {
                    // The address comparison tells the two kinds apart: a finished one-shot
                    // releases its voice, the main sound keeps it.
                    endSound(s, &s != &main_);
                    return;
                }
            }
        }
        // Sent even while paused, so changes to volume, mute, pitch, mixer group or master volume
        // reach sounds already started.
        if (b && s.voice) {
            b->setGain(s.voice, gain * s.volumeScale);
            b->setPitch(s.voice, rate);
        }
    };
    // Must come before the move, so that a clip reaching its end in this step follows the current
    // loop setting.
    if (main_.active && main_.looping != loop) {
        main_.looping = loop;
        if (b && main_.voice) b->setLoop(main_.voice, loop);
    }
    move(main_);
    for (auto& s : oneShots_)
        move(s);
    // Finished one-shots are removed only after the loop, since erasing during it would invalidate
    // its iterators. endSound() has already released their voices.
    oneShots_.erase(
        std::remove_if(oneShots_.begin(), oneShots_.end(), [](const Sound& s) { return !s.active; }),
        oneShots_.end());
}

// Writing "time" goes through setTime(), so it has no effect unless the main sound is active.
PEEL_REFLECT(AudioSource, "AudioSource") {
    type.doc("Plays clips on its scene object. The clip played by play() is one sound that restarts when "
             "played again; playOneShot() adds overlapping sounds beside it.");
    type.base<Component>()
        .field("clip", &AudioSource::clip)
        .doc("The clip Play plays.")
        .field("volume", &AudioSource::volume)
        .doc("Volume factor, 0 to 1.")
        .field("pitch", &AudioSource::pitch)
        .doc("Playback speed and pitch factor (1: as recorded).")
        .field("loop", &AudioSource::loop)
        .doc("Play the clip again and again until stopped.")
        .field("playOnAwake", &AudioSource::playOnAwake)
        .doc("Play the clip when the object wakes.")
        .field("mute", &AudioSource::mute)
        .doc("Silence the source (it keeps playing).")
        .field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .doc("The mixer group whose volume also applies; none: the master output.")
        .property("isPlaying", &AudioSource::isPlaying)
        .doc("True while clip or a one-shot is sounding (false while paused).")
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .doc("Seconds into clip (0 when it is not playing).")
        .operation("Play", &AudioSource::play)
        .doc("Plays the clip from its start.")
        .operation("Pause", &AudioSource::pause)
        .doc("Pauses the clip where it is.")
        .operation("UnPause", &AudioSource::unPause)
        .doc("Goes on with a paused clip.")
        .operation("Stop", &AudioSource::stop)
        .doc("Stops the clip and its one-shots.")
        .operation("PlayOneShot", static_cast<void (AudioSource::*)(std::shared_ptr<AudioClip>, float)>(
                                      &AudioSource::playOneShot))
        .doc("Plays the clip at this volume factor beside whatever plays, once.");
}

} // namespace peel
