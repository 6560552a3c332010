#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace peel {

class Transform;

// Keyframed bone motion: per bone (a "/"-separated path of child names from
// the animated object) local rotations and positions at times, interpolated
// linearly (rotations by slerp). Loaded from assets/clips/*.json:
//   {"length": 1.0, "loop": true,
//    "tracks": [{"path": "Hips/LeftThigh", "rotation": [[t, ex, ey, ez], ...],
//                "position": [[t, x, y, z], ...]}]}
// Rotations are Euler degrees (applied z, x, y) or [t, x, y, z, w] quaternions.
class AnimationClip : public Asset {
public:
    struct RotationKey {
        float time;
        Quat value;
    };
    struct PositionKey {
        float time;
        Vec3 value;
    };
    struct Track {
        std::string path;
        std::vector<RotationKey> rotations;
        std::vector<PositionKey> positions;
    };

    float length = 1;
    bool loop = true;
    std::vector<Track> tracks;

    // The clip time for a playing time (wrapped when looping, else held at the end).
    float clipTime(double t) const;
    bool sampleRotation(const Track& track, float t, Quat& out) const;
    bool samplePosition(const Track& track, float t, Vec3& out) const;

    static std::shared_ptr<AnimationClip> fromJson(const std::string& text, const std::string& where,
                                                   std::string& error);
    static std::shared_ptr<AnimationClip> load(const std::string& path, std::string& error);
};

} // namespace peel
