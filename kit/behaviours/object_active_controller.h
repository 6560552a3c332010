#pragma once
#include "engine/core/component.h"

namespace peel {

// The object's own active flag as a property an event list can set.
class ObjectActiveController : public Component {
public:
    // The object's own flag, not whether it is active in the hierarchy.
    bool Active() const;
    void setActive(bool value);
};

} // namespace peel
