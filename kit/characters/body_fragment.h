#pragma once
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace peel {

class GameObject;
class SkinnedMeshRenderer;
class Transform;

// One named part of a skinned body: the bone whose subtree it is, a box in
// the bone's bind-pose space that picks the mesh triangles belonging to it,
// and the effects spawned on both sides when it is cut off.
struct BodyFragment {
    bool ShowWireframe = true; // editor display flags, no effect at run time
    bool ShowProperties = false;
    std::string Name;
    Ref<Transform> bone;
    bool BoundsDetails = false;
    Vec3 Position{0};
    Vec3 Rotation{0}; // degrees
    Vec3 Size{0};     // a zero extent selects nothing
    Ref<GameObject> BoneEffect;
    bool BoneEffectDetails = false;
    Vec3 BoneEffectPosition{0};
    Vec3 BoneEffectRotation{0};
    Vec3 BoneEffectSize{0};
    Ref<GameObject> BoneParentEffect;
    bool BoneParentEffectDetails = false;
    Vec3 BoneParentEffectPosition{0};
    Vec3 BoneParentEffectRotation{0};
    Vec3 BoneParentEffectSize{0};
    Color color{0, 0, 0, 0};
    // The renderers that draw this part now.
    std::vector<Ref<SkinnedMeshRenderer>> SkinnedMeshes;

    // The entry whose bone is the nearest ancestor of this fragment's bone
    // (array order breaks ties), or null.
    const BodyFragment* GetNearestParent(const std::vector<const BodyFragment*>& Parents) const;
};

} // namespace peel
