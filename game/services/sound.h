#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace peel {

class AudioClip;
class AudioMixerGroup;
class AudioSource;

// One entry of the sound catalogue, addressed by its name.
struct Sound {
    std::string name;
    std::shared_ptr<AudioClip> clip;
    float volume = 0.75f;
    // Relative spread per play: 0.1 varies the volume by up to ±5 %.
    float volumeVariance = 0.1f;
    float pitch = 1.0f;
    float pitchVariance = 0.1f;
    bool loop = false;
    // Kept with the entry; the sources play through the manager's group.
    std::shared_ptr<AudioMixerGroup> mixerGroup;
    // Made by the manager at creation; not set by designers.
    Ref<AudioSource> source;
};

} // namespace peel
