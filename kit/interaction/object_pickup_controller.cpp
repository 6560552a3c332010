#include "kit/interaction/object_pickup_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/interaction/interaction_receiver_controller.h"
#include "kit/interaction/interaction_sender_controller.h"

namespace peel {

void ObjectPickupController::start() {
    auto* receiver = gameObject().getComponent<InteractionReceiverController>();
    if (!receiver) {
        logError(cat("ObjectPickupController on '", gameObject().name(),
                     "' needs an InteractionReceiverController beside it"));
        return;
    }
    Ref<ObjectPickupController> self(this);
    receiver->OnInteractionPerform.addListener([self](Ref<InteractionSenderController> sender) {
        if (self && sender) self->transform().setParent(&sender->transform(), true);
    });
}

PEEL_REFLECT(ObjectPickupController, "ObjectPickupController") {
    type.base<Component>();
}

} // namespace peel
