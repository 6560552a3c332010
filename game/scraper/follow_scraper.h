#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace peel {

// Keeps this object at `offset` from the followed transform (position only;
// the rotation stays the object's own). On the camera and on every spiral.
class FollowScraper : public Component {
public:
    Ref<Transform> scraper;
    Vec3 offset{0};

    void update() override;
};

} // namespace peel
