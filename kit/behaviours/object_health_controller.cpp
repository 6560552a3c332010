/*
 * Keeps health between 0 and maxHealth and tells listeners about each accepted change. Both
 * setters clamp, return early when nothing changes, invoke their events and store last.
 * setMaxHealth finishes by going through setHealth, so a lowered maximum raises the ordinary
 * health events too.
 */
#include "kit/behaviours/object_health_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void ObjectHealthController::setHealth(float value) {
    float v = std::clamp(value, 0.0f, maxHealth);
    // The test uses the clamped value, so healing at full health or damage at 0 raises no event
    // and OnDeath does not repeat.
    if (v == health) return;
    float previous = health;
    OnHealthChanged.Invoke(previous, v);
    if (v > previous) {
        // The exact comparison with 0 works because clamp returns exactly 0 for lower input. From
        // 30, setHealth(-5) gives OnHealthChanged(30, 0), OnDeath, then OnHealthDecreased.
        if (previous == 0) OnResurrect.Invoke();
        OnHealthIncreased.Invoke();
    } else {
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
    // maxHealth must be stored before this call, because setHealth clamps against it. Lowering 100
    // to 60 with health 80 ends in OnHealthChanged(80, 60); raising the maximum leaves health
    // alone.
    setHealth(std::clamp(health, 0.0f, v));
}

PEEL_REFLECT(ObjectHealthController, "ObjectHealthController") {
    type.doc("A health value between 0 and a maximum. Every change is announced before it is stored, so "
             "listeners still read the previous value.");
    using H = ObjectHealthController;
    type.base<Component>()
        .stored("health", &H::health, ReadOnlyField(true), HeaderAttribute("General"))
        .doc("Current health, kept within 0 and maxHealth by the setter.")
        .stored("maxHealth", &H::maxHealth, ReadOnlyField(true))
        .doc("Maximum health, never below 0.")
        .field("OnHealthChanged", &H::OnHealthChanged, HeaderAttribute("Events"))
        .doc("Invoked with (previous health, new health).")
        .field("OnHealthIncreased", &H::OnHealthIncreased)
        .doc("Health went up.")
        .field("OnHealthDecreased", &H::OnHealthDecreased)
        .doc("Health went down.")
        .field("OnDeath", &H::OnDeath)
        .doc("Health reached 0.")
        .field("OnResurrect", &H::OnResurrect)
        .doc("Health rose from exactly 0.")
        .field("OnMaxHealthChanged", &H::OnMaxHealthChanged)
        .doc("Invoked with (previous maximum, new maximum).")
        .property("Health", &H::Health, &H::setHealth)
        .doc("Current health; setting it clamps to 0..MaxHealth and fires the change events first.")
        .property("MaxHealth", &H::MaxHealth, &H::setMaxHealth)
        .doc("Maximum health, never below 0.")
        .property("NormalizedHealth", &H::NormalizedHealth)
        .doc("Health as a fraction of MaxHealth, 0 to 1.")
        .operation("SetFullHealth", &H::SetFullHealth)
        .doc("Sets the health to MaxHealth.");
}

} // namespace peel
