#pragma once
#include <string_view>

namespace peel {

class Engine;
class TweenManager;

// The few platform calls the scraper's components share: the one-button
// press, sounds by name, vibration, camera shakes and tweens. Each call is a
// quiet no-op when the service it needs is not installed (a headless test
// with only some stages), never a crash.
namespace scraper {

// Mouse button 0 (key code 323); on a touch screen the first touch drives it.
// A press that begins on a button (pause, shop) is the UI's, not the scraper's.
bool pressHeld(Engine& engine);
bool pressReleased(Engine& engine);

void playSound(std::string_view name);
// The next of the catalogue's numbered hit sounds.
void playHit();
void pauseSound(std::string_view name);

// True on a phone or tablet build: the light taps of boards and figures are
// only asked for there.
bool isMobilePlatform();
void initHaptics(Engine& engine);
// Nothing when the player has switched vibration off.
void vibrate(Engine& engine, int milliseconds);

// One shake of the main camera with the default amount and curve.
void shakeCamera(Engine& engine, float duration, float speed);

// Ends the run through the level's UI manager.
void winRun();
void loseRun();
// The level's loss panel is showing.
bool lossPanelShown();

// The tweening facility, or null when the engine has none.
TweenManager* tweens(Engine& engine);

} // namespace scraper
} // namespace peel
