#pragma once
#include <memory>
#include <string>

#include "engine/core/asset.h"

namespace peel {

// An output group of audio sources with its own volume; groups nest, and a
// source is heard at its own volume times that of its group and the group's
// parents. A shared asset: every source routed to the same file shares it,
// so a change of volume reaches all of them. Files under assets/ are JSON
// objects of the registered fields (as a scene's "fields" take them) and a name:
//   {"name": "SFX", "volume": 0.8, "mute": false, "parent": {"asset": "mixers/master.json"}}
class AudioMixerGroup : public Asset {
public:
    float volume = 1;
    bool mute = false;
    std::shared_ptr<AudioMixerGroup> parent;

    // Volume with the parents' volumes applied (0 when any is muted).
    float effectiveVolume() const;
};

std::shared_ptr<AudioMixerGroup> loadAudioMixerGroupAsset(const std::string& relativePath,
                                                          std::string& error);

} // namespace peel
