#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/input/cursor.h"

namespace peel {

// Keeps the mouse cursor locked and hidden while enabled: a cursor that
// something else unlocked is locked again within refreshRate.
class CursorModeInput : public Component {
public:
    static CursorLockMode lockMode;
    // One wait shared by every pass of every instance.
    static const WaitSeconds refreshRate;

    void onEnable() override;
    void onDisable() override;

private:
    Routine CursorUpdater();
    RoutineId routine_ = 0;
};

} // namespace peel
