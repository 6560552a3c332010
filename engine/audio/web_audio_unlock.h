#pragma once

namespace peel {

// Browsers start a page's sound only from inside a gesture of the player's
// (a click, a touch that ends, a key). The page's input backend calls this
// from those events: it resumes every OpenAL context that is still
// suspended, and does nothing once all of them play.
void resumeBrowserAudio();

// A hidden page goes quiet: its audio contexts are suspended, and resumed
// when it shows again (only if they played before: the page's first sound
// still waits for a gesture).
void pageAudioHidden(bool hidden);

} // namespace peel
