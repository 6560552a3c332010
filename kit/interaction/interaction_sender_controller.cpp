#include "kit/interaction/interaction_sender_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/interaction/interaction_receiver_controller.h"

namespace peel {

void InteractionSenderController::start() {
    input = Ref<AvatarOverallInput>(gameObject().getComponentInParent<AvatarOverallInput>());
    AvatarOverallInput* avatar = input.get();
    if (!avatar) return;
    // A missing name is logged by the avatar; focusing still works without it.
    if (auto* button = avatar->input(InteractButton)) {
        Ref<InteractionSenderController> self(this);
        button->OnPress.addListener([self] {
            if (!self) return;
            if (InteractionReceiverController* r = self->receiver.get()) r->OnInteractionPerform.Invoke(self);
        });
    }
}

void InteractionSenderController::update() {
    AvatarOverallInput* avatar = input.get();
    PhysicsWorld* world = engine().find<PhysicsWorld>();
    if (!avatar || !RayOrigin || !world) return;
    Vec3 origin = RayOrigin->position();
    Vec3 direction = avatar->LookPosition - origin;
    RaycastHit hit;
    bool found = glm::dot(direction, direction) > 0 &&
                 (RayThickness > 0 ? world->sphereCast(origin, RayThickness, direction, hit, RayLength,
                                                       layers::All, QueryTriggerInteraction::Ignore)
                                   : world->raycast(origin, direction, hit, RayLength, layers::All,
                                                    QueryTriggerInteraction::Ignore));
    if (!found) {
        setReceiver(nullptr);
        receiverCollider = nullptr;
        return;
    }
    if (hit.collider == receiverCollider) return;
    receiverCollider = hit.collider;
    Collider* c = hit.collider.get();
    setReceiver(c ? c->gameObject().getComponentInParent<InteractionReceiverController>() : nullptr);
}

void InteractionSenderController::setReceiver(InteractionReceiverController* r) {
    if (r == receiver.get()) return;
    Ref<InteractionSenderController> self(this);
    if (InteractionReceiverController* old = receiver.get()) old->OnSenderUnfocused.Invoke(self);
    if (r) r->OnSenderFocused.Invoke(self);
    receiver = Ref<InteractionReceiverController>(r);
}

void InteractionSenderController::onDisable() {
    setReceiver(nullptr);
    receiverCollider = nullptr;
}

PEEL_REFLECT(InteractionSenderController, "InteractionSenderController") {
    using S = InteractionSenderController;
    type.base<Component>()
        .field("InteractButton", &S::InteractButton, HeaderAttribute("Input"))
        .field("RayOrigin", &S::RayOrigin, HeaderAttribute("Parameters"))
        .field("RayLength", &S::RayLength)
        .field("RayThickness", &S::RayThickness)
        .stored("receiver", &S::receiver, ReadOnlyField(false))
        .property("HasReceiver", &S::HasReceiver);
}

} // namespace peel
