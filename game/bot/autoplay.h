#pragma once

namespace peel {

class Engine;

// The bot behind --autoplay: it plays the current level through the input
// state as a player would (presses and releases the primary pointer) and
// clicks the panels' buttons (next after a win, replay after a loss) through
// the UI's event system. Install it after the platform (it needs the input
// stage and, for the buttons, the UI).
void installAutoplay(Engine& engine);

struct AutoplayOptions {
    // Press the buttons with the mouse at their centre, through the input
    // (so that a recording of the session holds the clicks too), instead of
    // clicking them through the event system directly.
    bool clickThroughInput = false;
    // Play well up to the level's last wall, then keep the blade up and run
    // into it: a losing run for the loss replays.
    bool missLastWall = false;
};
void installAutoplay(Engine& engine, const AutoplayOptions& options);

} // namespace peel
