#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

// The collision matrix as scene data: each pair of layers listed here stops
// colliding while the component lives (a scene's own settings: when the
// scene goes, the matrix is as it was before).
class PhysicsLayerSettings final : public Component {
public:
    // (layer a, layer b) pairs, layers 0 to 31.
    std::vector<Vec2> ignoredPairs;

    void awake() override;
    void onDestroy() override;

private:
    struct Previous {
        int a, b;
        bool ignored;
    };
    std::vector<Previous> previous_;
};

} // namespace peel
