#pragma once
#include <vector>

#include "engine/render/renderer.h"

namespace peel {

class Camera;

// One level: drawn while the object's height on screen (a fraction of the
// view's height) is at least `screenRelativeTransitionHeight`.
struct LOD {
    float screenRelativeTransitionHeight = 0;
    float fadeTransitionWidth = 0;
    std::vector<Ref<Renderer>> renderers;
};

// Draws one level of detail at a time, by the object's size on screen; below
// the last level's height nothing is drawn.
class LODGroup : public Component {
public:
    std::vector<LOD> lods;
    float size = 1; // in the object's local units

    std::vector<LOD> GetLODs() const { return lods; }
    void SetLODs(const std::vector<LOD>& list) { lods = list; }
    int lodCount() const { return int(lods.size()); }

    // The fraction of the view's height the group covers for a camera.
    float screenRelativeHeight(const Camera& camera, float aspect) const;
    // The level a camera sees (-1: none).
    int levelFor(const Camera& camera, float aspect) const;
};

} // namespace peel
