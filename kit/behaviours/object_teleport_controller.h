#pragma once
#include "engine/core/component.h"

namespace peel {

// Marks a trigger volume as a teleport point: an ObjectTeleportableController
// that enters it remembers this object's transform as its destination.
class ObjectTeleportController : public Component {};

} // namespace peel
