/*
 * Chooses a level of detail from how tall the object appears to a camera. levelFor() compares the
 * height from screenRelativeHeight() with each level's threshold in list order, so the levels must
 * run from the highest threshold to the lowest.
 */
#include "engine/render/lod_group.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"

namespace peel {

float LODGroup::screenRelativeHeight(const Camera& camera, float aspect) const {
    Vec3 s = transform().lossyScale();
    // The largest axis decides, and the absolute value lets a mirrored object keep its size.
    float worldSize = size * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (camera.orthographic) return worldSize / (2 * camera.orthographicSize);
    float distance = glm::distance(camera.transform().position(), transform().position());
    // The view is 2 * distance * half tall at the object. At 60 degrees and distance 10 that is
    // about 11.5, so a size of 1 covers about 0.087.
    float half = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    // A camera at the object's position would divide by zero; the huge value meets any ordinary
    // threshold.
    if (distance < 1e-4f || half <= 0) return 1e9f;
    return worldSize / (2 * distance * half);
}

int LODGroup::levelFor(const Camera& camera, float aspect) const {
    float h = screenRelativeHeight(camera, aspect);
    // The first match wins: with thresholds 0.5 and 0.2, a height of 0.3 gives level 1 and 0.1
    // gives -1.
    for (int i = 0; i < lodCount(); ++i)
        if (h >= lods[size_t(i)].screenRelativeTransitionHeight) return i;
    return -1;
}

PEEL_REFLECT(LOD, "LOD") {
    type.doc("One level: drawn while the object's height on screen (a fraction of the view's height) is at "
             "least screenRelativeTransitionHeight.");
    type.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .doc("The fraction of the view's height at or above which this level is drawn.")
        .field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
        .doc("Width of the cross-fade band towards the next level.")
        .field("renderers", &LOD::renderers)
        .doc("The renderers drawn at this level.");
}

PEEL_REFLECT(LODGroup, "LODGroup") {
    type.doc("Draws one level of detail at a time, by the object's size on screen; below the last level's "
             "height nothing is drawn.");
    type.base<Component>()
        .field("lods", &LODGroup::lods)
        .doc("The levels, most detailed first.")
        .field("size", &LODGroup::size)
        .doc("In the object's local units.")
        .property("lodCount", &LODGroup::lodCount)
        .doc("Number of levels.");
}

} // namespace peel
