#pragma once
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace peel {

enum class LightType { Directional };

// Sunlight along its object's forward axis. The first enabled one lights the scene.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
};

// Scene-wide lighting and sky. Without one in the scene the defaults apply.
class RenderSettings : public Component {
public:
    Color ambientLight{0.38f, 0.40f, 0.46f, 1};
    Color skyColor{0.32f, 0.55f, 0.90f, 1};
    Color horizonColor{0.78f, 0.86f, 0.95f, 1};
    Color groundColor{0.35f, 0.33f, 0.30f, 1};
};

} // namespace peel
