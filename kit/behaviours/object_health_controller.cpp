/*
 * Keeps health between 0 and the maximum and announces changes. Both setters clamp, skip unchanged
 * values and fire events before storing; setMaxHealth ends in setHealth, so a lowered maximum can
 * also trigger the health events, death included.
 */
#include "kit/behaviours/object_health_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void ObjectHealthController::setHealth(float value) {
    float v = std::clamp(value, 0.0f, maxHealth);
    if (v == health) return;
    float previous = health;
    // The general event comes first and carries both values, because Health() still returns the
    // old one here.
    OnHealthChanged.Invoke(previous, v);
    if (v > previous) {
        if (previous == 0) OnResurrect.Invoke();
        OnHealthIncreased.Invoke();
    } else {
        // Death is reported before the decrease. Going from 10 to 0 fires both, going from 10 to 5
        // just the decrease.
        if (v == 0) OnDeath.Invoke();
        OnHealthDecreased.Invoke();
    }
    health = v;
}

void ObjectHealthController::setMaxHealth(float value) {
    float v = std::max(value, 0.0f);
    if (v == maxHealth) return;
    OnMaxHealthChanged.Invoke(maxHealth, v);
    maxHealth = v;
    // A maximum of 0 forces health to 0, which fires OnDeath if it was above.
    setHealth(std::clamp(health, 0.0f, v));
}

PEEL_REFLECT(ObjectHealthController, "ObjectHealthController") {
    using H = ObjectHealthController;
    type.base<Component>()
        .stored("health", &H::health, ReadOnlyField(true), HeaderAttribute("General"))
        .stored("maxHealth", &H::maxHealth, ReadOnlyField(true))
        .field("OnHealthChanged", &H::OnHealthChanged, HeaderAttribute("Events"))
        .field("OnHealthIncreased", &H::OnHealthIncreased)
        .field("OnHealthDecreased", &H::OnHealthDecreased)
        .field("OnDeath", &H::OnDeath)
        .field("OnResurrect", &H::OnResurrect)
        .field("OnMaxHealthChanged", &H::OnMaxHealthChanged)
        .property("Health", &H::Health, &H::setHealth)
        .property("MaxHealth", &H::MaxHealth, &H::setMaxHealth)
        .property("NormalizedHealth", &H::NormalizedHealth)
        .operation("SetFullHealth", &H::SetFullHealth);
}

} // namespace peel
