#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace peel {

class Scene;
class Camera;
struct PhysicsDebugRecord;

// A segment of the inspector's debug drawing, in world space.
struct DebugLine {
    Vec3 from, to;
    Color color;
};

struct DebugDrawOptions {
    bool colliders = true;
    bool triggers = true;
    bool contacts = true; // of the last physics step
    bool casts = true;    // ray and sphere casts of the frame
};

namespace debugColors {
inline constexpr Color collider{0.25f, 1.0f, 0.35f, 1};
inline constexpr Color trigger{1.0f, 0.75f, 0.1f, 1};
inline constexpr Color contact{1.0f, 0.2f, 0.2f, 1};
inline constexpr Color cast{0.3f, 0.8f, 1.0f, 1};
inline constexpr Color castHit{1.0f, 0.3f, 1.0f, 1};
inline constexpr Color selection{0.85f, 0.9f, 1.0f, 0.55f}; // under the physics' lines
} // namespace debugColors

// The lines that show the physics of the scene: the shapes of active
// colliders and triggers, the contacts of the record's last step and the
// casts it kept for `frame`.
void collectDebugLines(const Scene& scene, const PhysicsDebugRecord* record, uint64_t frame,
                       const DebugDrawOptions& options, std::vector<DebugLine>& out);

// The twelve edges of a box.
void addBox(std::vector<DebugLine>& out, const Vec3& center, const Quat& rotation, const Vec3& halfSize,
            Color color);

// A line in world space on the screen (pixels, origin top-left as a drawing
// layer wants them), cut at the camera's near plane; false when none of it is
// in front of the camera.
bool projectLine(const Camera& camera, float aspect, Vec2 screen, const DebugLine& line, Vec2& a, Vec2& b);

} // namespace peel
