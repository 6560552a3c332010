#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/services/sound.h"

namespace peel {

// Plays the game's sound effects by name. The first manager created keeps
// its object across scene loads and serves every level; a later one removes
// its own object.
class AudioManager : public Component {
public:
    static Ref<AudioManager> instance;

    std::shared_ptr<AudioMixerGroup> mixerGroup;
    std::vector<Sound> sounds;

    // Plays the named sound from its start with a slightly varied volume and pitch.
    void Play(std::string sound);
    // Pauses the named sound's source.
    void Pause(std::string sound);
    // Plays "hit0" to "hit5" in rotation.
    void HitMethod();

    int hitNumber() const { return hitNo_; }
    // The catalogue entry that a name plays (the first of that name), or null.
    Sound* find(const std::string& sound);

    void awake() override;

private:
    // Writes a freshly varied volume and pitch to the entry's source.
    void vary(Sound& s);

    int hitNo_ = 0;
};

} // namespace peel
