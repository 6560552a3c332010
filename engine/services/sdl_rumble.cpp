/*
 * Builds the rumble callback: each call starts SDL's controller subsystem if needed, closes a
 * detached pad, looks for another, then rumbles.
 */
#include "engine/services/haptics.h"

#include <SDL.h>
#include <memory>

namespace peel {

// The desktop rumble: the first game controller SDL can open.
Haptics::Rumble makeGamepadRumble() {
    struct State {
        SDL_GameController* pad = nullptr;
        bool initialised = false;
    };
    // Copies of the returned function share one pad and one start-up flag through this pointer.
    auto state = std::make_shared<State>();
    return [state](int ms) -> bool {
        if (!state->initialised) {
            // A failed start leaves the flag false, so the next call tries again.
            state->initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            if (!state->initialised) return false;
        }
        if (state->pad && !SDL_GameControllerGetAttached(state->pad)) {
            SDL_GameControllerClose(state->pad);
            state->pad = nullptr;
        }
        if (!state->pad)
            for (int i = 0; i < SDL_NumJoysticks() && !state->pad; ++i)
                if (SDL_IsGameController(i)) state->pad = SDL_GameControllerOpen(i);
        if (!state->pad) return false;
        return SDL_GameControllerRumble(state->pad, 0x7fff, 0xbfff, Uint32(ms)) == 0;
    };
}

} // namespace peel
