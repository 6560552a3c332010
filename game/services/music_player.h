#pragma once
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace peel {

class AudioClip;
class AudioMixerGroup;

// The game's music: one loop that starts with the first scene and plays on
// across scene loads (it sits on the persistent managers' object). The
// music switch mutes its mixer group; a copy in a later scene stays silent.
class MusicPlayer : public Component {
public:
    static Ref<MusicPlayer> instance;

    std::shared_ptr<AudioClip> music;
    std::shared_ptr<AudioMixerGroup> mixerGroup;
    float volume = 0.5f;

    void awake() override;
    void start() override;

    AudioSource* source() const { return source_.get(); }

private:
    Ref<AudioSource> source_;
};

} // namespace peel
