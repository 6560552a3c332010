#pragma once
#include "engine/ui/rect_transform.h"

namespace peel {

// Makes its rect follow another rect's layout every frame: anchored
// position (with depth), anchors, size and local rotation, in that order.
class ConstraintRectUI : public Component {
public:
    Ref<RectTransform> Source;

    void awake() override;
    void update() override;

private:
    Ref<RectTransform> target;
};

} // namespace peel
