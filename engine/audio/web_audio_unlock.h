#pragma once

namespace peel {

// Browsers start a page's sound only from inside a gesture of the player's
// (a click, a touch that ends, a key). The page's input backend calls this
// from those events: it resumes every OpenAL context that is still
// suspended, and does nothing once all of them play.
void resumeBrowserAudio();

} // namespace peel
