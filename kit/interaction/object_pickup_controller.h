#pragma once
#include "engine/core/component.h"

namespace peel {

// On an object to pick up, beside its receiver: performing the interaction
// attaches the object to the sender, keeping where it is in the world.
class ObjectPickupController : public Component {
public:
    void start() override;
};

} // namespace peel
