#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace peel {

// Numbered sound variants; PlaySound(i) plays a random clip of variant i as
// a one-shot, pitched by the time scale.
class ObjectOverallAudio : public Component {
public:
    struct SoundVariant {
        std::vector<std::shared_ptr<AudioClip>> clips;
        int Length() const { return int(clips.size()); }
    };

    bool PlayOnAwake = false;
    std::vector<SoundVariant> SoundVariants;

    void PlaySound(int index);
    void awake() override;

private:
    Ref<AudioSource> source;
};

} // namespace peel
