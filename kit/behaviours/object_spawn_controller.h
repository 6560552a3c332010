#pragma once
#include "engine/core/component.h"

namespace peel {

class GameObject;

// Clones a template object as a child of its own object.
class ObjectSpawnController : public Component {
public:
    // The clone keeps the template's local placement, now under this object.
    void Instantiate(Ref<GameObject> original);
};

} // namespace peel
