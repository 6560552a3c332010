/*
 * Measures the share of the view's height that an object covers and picks the first level of
 * detail whose threshold that share reaches.
 */
#include "engine/render/lod_group.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"

namespace peel {

float LODGroup::screenRelativeHeight(const Camera& camera, float aspect) const {
    Vec3 s = transform().lossyScale();
    float worldSize = size * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (camera.orthographic) return worldSize / (2 * camera.orthographicSize);
    float distance = glm::distance(camera.transform().position(), transform().position());
    float half = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    // Avoids dividing by zero when the camera sits on the object; the huge result passes any
    // ordinary threshold.
    if (distance < 1e-4f || half <= 0) return 1e9f;
    // The view is 2 * distance * half high at the object: size 1 at 10 units with a 60 degree
    // field gives 1 / 11.55, about 0.087.
    return worldSize / (2 * distance * half);
}

int LODGroup::levelFor(const Camera& camera, float aspect) const {
    float h = screenRelativeHeight(camera, aspect);
    // The first match wins, so levels belong in descending order of height: with 0.5 and 0.2, a
    // height of 0.3 gives level 1 and 0.1 gives -1.
    for (int i = 0; i < lodCount(); ++i)
        if (h >= lods[size_t(i)].screenRelativeTransitionHeight) return i;
    return -1;
}

PEEL_REFLECT(LOD, "LOD") {
    type.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
        .field("renderers", &LOD::renderers);
}

PEEL_REFLECT(LODGroup, "LODGroup") {
    type.base<Component>()
        .field("lods", &LODGroup::lods)
        .field("size", &LODGroup::size)
        .property("lodCount", &LODGroup::lodCount);
}

} // namespace peel
