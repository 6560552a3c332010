#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "kit/foundations/base_event.h"

namespace peel {

class Transform;

// Moves its object to where it started, to the teleport point it entered
// last, or to one of a list of points at random.
class ObjectTeleportableController : public Component {
public:
    enum class TeleportMode { InitialPosition = 0, ActiveTeleport = 1, Random = 2 };

    TeleportMode Mode = TeleportMode::InitialPosition;
    std::vector<Ref<Transform>> Teleports;
    BaseEvent<> OnTeleport;

    // The world pose and rotation change together; an interpolated body is
    // told of the jump so that it does not glide across it. The velocity of a
    // body stays as it was.
    void Teleport();

    void awake() override;
    void onTriggerEnter(Collider& other) override;

private:
    PEEL_REFLECT_PRIVATE(ObjectTeleportableController);
    Ref<Transform> activeTeleport;
    Vec3 InitialPosition{0};
    Quat InitialRotation{1, 0, 0, 0};
};

} // namespace peel
