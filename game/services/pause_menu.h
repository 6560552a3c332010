#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace peel {

class GameObject;

// Pauses a level: the pause button, Escape, P or the Android back key (the
// platform reports it as Escape) freeze time, switch the press handler off
// and show the panel with the settings switches and resume, restart and
// home; the same keys resume. A player who leaves (the page hidden, the app
// sent to the background) finds the game paused on return. Pausing is offered while the pause button
// shows (the run is on), and never while another panel (the shop) is open.
class PauseMenu : public Component {
public:
    Ref<GameObject> panel;
    Ref<GameObject> pauseButton;
    // Panels that take the keys while they are open.
    std::vector<Ref<GameObject>> blockers;
    std::string homeScene = "scenes/home.json";

    void start() override;
    void update() override;

    void Pause();
    void Resume();
    // Back to the level's start, or to the home screen.
    void Restart();
    void Home();

    bool paused() const { return paused_; }

private:
    bool blocked() const;

    bool paused_ = false;
    float timeScale_ = 0;
    bool pressEnabled_ = false;
    uint64_t departures_ = 0; // the player's departures seen so far
};

} // namespace peel
