#pragma once
#include "engine/core/component.h"
#include "engine/reflect/value.h"

namespace peel {

// Destruction as operations an event list can call. Both take effect at the
// end of the frame.
class ObjectDestroyController : public Component {
public:
    // A scene object, a component or an asset instance; nothing does nothing.
    void Destroy(Value object);
    // Every direct child present now.
    void DestroyChildren();
};

} // namespace peel
