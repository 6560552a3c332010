/*
 * Runs a routine, from enable to disable, that reapplies one shared lock mode to the cursor and
 * waits between passes. Code that wants another mode changes lockMode; a state set directly on the
 * input is overwritten at the next pass.
 */
#include "kit/input/cursor_mode_input.h"

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

CursorLockMode CursorModeInput::lockMode = CursorLockMode::Locked;
const WaitSeconds CursorModeInput::refreshRate{0.3f};

void CursorModeInput::onEnable() {
    routine_ = startRoutine(CursorUpdater());
}

void CursorModeInput::onDisable() {
    stopRoutine(routine_);
    // Zero is also the field's initial value and stands for no running routine.
    routine_ = 0;
}

Routine CursorModeInput::CursorUpdater() {
    while (true) {
        Input& in = Input::of(engine());
        // A locked cursor asked to be confined is freed first; the next pass confines it.
        if (in.cursor().lockState == CursorLockMode::Locked && lockMode == CursorLockMode::Confined)
            in.setCursorLockState(CursorLockMode::None);
        else
            in.setCursorLockState(lockMode);
        // Judged by the state read back after the change, not by lockMode, so the cursor also
        // shows during the pass that frees it.
        in.setCursorVisible(in.cursor().lockState != CursorLockMode::Locked);
        co_await refreshRate;
    }
}

PEEL_REFLECT(CursorModeInput, "CursorModeInput") {
    type.doc("Keeps the mouse cursor locked and hidden while enabled: a cursor that something else unlocked "
             "is locked again within refreshRate.");
    type.base<Component>();
}

} // namespace peel
