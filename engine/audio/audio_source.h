#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace peel {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

// Plays clips on its scene object. The clip played by play() is one sound
// that restarts when played again; playOneShot() adds overlapping sounds
// beside it. Volume and pitch apply to everything the source plays and may
// change at any time (a pitch of 0.5 plays at half speed; 0 holds the
// sound). Positions move in real time, by the pitch, whether or not a
// device is there. Disabling the source stops it; enabling it with
// playOnAwake set plays its clip.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    // Plays clip from its start; a sound already playing is cut off and
    // restarted. Unpauses the source.
    void play();
    // Holds everything the source plays where it is.
    void pause();
    void unPause();
    // Ends everything the source plays, one-shots included.
    void stop();
    // Plays another sound on top, at volume × volumeScale; it never loops
    // and is not cut off by play().
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    // True while clip or a one-shot is sounding (false while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into clip (0 when it is not playing).
    float time() const { return main_.active ? main_.position : 0; }
    void setTime(float seconds);
    int oneShotsPlaying() const;
    // How many times play() has started clip (restarts count).
    int playCount() const { return playCount_; }
    // volume × the output group's volume, 0 when muted.
    float effectiveVolume() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    struct Sound {
        std::shared_ptr<AudioClip> clip;
        float position = 0;
        float volumeScale = 1;
        bool active = false;
        bool looping = false;
        AudioBackend::Voice voice = 0;
        uint64_t startFrame = 0;
    };
    AudioBackend* backend() const;
    void startSound(Sound& s, const std::shared_ptr<AudioClip>& c, bool looping);
    void endSound(Sound& s, bool release);
    // Moves the sounds on by dt seconds of real time and hands volume and
    // pitch to the device (called by the audio system once per frame).
    void advance(float dt, uint64_t frame);
    void detach();

    Sound main_;
    std::vector<Sound> oneShots_;
    bool paused_ = false;
    int playCount_ = 0;
    AudioSystem* system_ = nullptr;
};

} // namespace peel
