#pragma once
#include "engine/core/component.h"
#include "kit/foundations/base_event.h"

namespace peel {

// A health value between 0 and a maximum. Every change is announced before
// it is stored, so listeners still read the previous value.
class ObjectHealthController : public Component {
public:
    using HealthEvent = BaseEvent<float, float>; // (previous, new)

    HealthEvent OnHealthChanged;
    BaseEvent<> OnHealthIncreased;
    BaseEvent<> OnHealthDecreased;
    BaseEvent<> OnDeath;
    BaseEvent<> OnResurrect;
    HealthEvent OnMaxHealthChanged;

    float Health() const { return health; }
    void setHealth(float value);
    float MaxHealth() const { return maxHealth; }
    void setMaxHealth(float value);
    float NormalizedHealth() const { return health / maxHealth; }
    void SetFullHealth() { setHealth(maxHealth); }

private:
    PEEL_REFLECT_PRIVATE(ObjectHealthController);
    float health = 100;
    float maxHealth = 100;
};

} // namespace peel
