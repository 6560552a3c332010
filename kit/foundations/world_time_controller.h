#pragma once
#include "engine/core/component.h"
#include "engine/reflect/type_registry.h"

namespace peel {

// Drives the global time scale and keeps the fixed step at the same real-time
// rate, so slow motion still simulates smoothly.
class WorldTimeController : public Component {
public:
    float TimeScale() const { return timeScale; }
    void setTimeScale(float value);

    void update() override;

private:
    PEEL_REFLECT_PRIVATE(WorldTimeController);
    float timeScale = 1;
    float initialFixedDeltaTime = 0.02f;
};

} // namespace peel
