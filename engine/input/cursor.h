#pragma once

namespace peel {

enum class CursorLockMode { None, Locked, Confined };

// The mouse cursor as the game wants it: a locked cursor sits hidden-or-not
// at the centre of the window and reports only motion; a confined one cannot
// leave the window. The backend applies changes at the next frame start.
struct CursorState {
    CursorLockMode lockState = CursorLockMode::None;
    bool visible = true;
    bool operator==(const CursorState&) const = default;
};

const char* cursorLockModeName(CursorLockMode mode);

} // namespace peel
