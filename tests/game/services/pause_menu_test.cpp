/*
 * Runs a pause menu through engine frames to check what leaving the app does to a run. A departure
 * pauses the run once if the pause button is active, and is dropped if it is not. The tests fake
 * the departure between frames, so the menu's answer shows only after the next step.
 */
#include <gtest/gtest.h>

#include "engine/core/app_presence.h"
#include "engine/core/game_object.h"
#include "game/services/pause_menu.h"
#include "support/harness.h"

namespace peel {
namespace {

// A level's pause menu with its panel and button, the run on.
struct PausedLevel {
    test::Harness h;
    PauseMenu* menu = nullptr;
    GameObject* panel = nullptr;
    GameObject* button = nullptr;

    PausedLevel() {
        // While the scope lives the menu does not wake, so both references are set before it does.
        Scene::ConstructionScope scope(h.scene());
        panel = &h.scene().createObject("Pause panel");
        panel->setActive(false);
        button = &h.scene().createObject("Pause button");
        menu = &h.scene().createObject("Pause").addComponent<PauseMenu>();
        menu->panel = Ref<GameObject>(*panel);
        menu->pauseButton = Ref<GameObject>(*button);
    }
    void away() {
        AppPresence& presence = AppPresence::of(h.engine());
        presence.setAway(true);
        presence.setAway(false); // the frames stop while away: the next one sees both
    }
};

TEST(PauseMenuTest, APlayerWhoLeavesFindsTheRunPausedOnReturn) {
    PausedLevel level;
    level.h.step();
    level.h.time().timeScale = 1;
    level.h.step(3);
    EXPECT_FALSE(level.menu->paused()) << "nobody left";
    level.away();
    level.h.step();
    EXPECT_TRUE(level.menu->paused());
    EXPECT_TRUE(level.panel->activeSelf());
    EXPECT_EQ(level.h.time().timeScale, 0);
    level.menu->Resume();
    // Two more frames after resuming: a departure still remembered would pause the run again here.
    level.h.step(2);
    EXPECT_FALSE(level.menu->paused()) << "one departure pauses once";
    EXPECT_EQ(level.h.time().timeScale, 1);
}

TEST(PauseMenuTest, LeavingWhilePausingIsNotOfferedChangesNothingLater) {
    PausedLevel level;
    level.button->setActive(false); // the run has not begun, or has ended
    level.h.step();
    level.away();
    level.h.step();
    EXPECT_FALSE(level.menu->paused());
    // With the button back, a departure merely put off would now take effect.
    level.button->setActive(true);
    level.h.step(2);
    EXPECT_FALSE(level.menu->paused()) << "an old departure does not pause a later run";
}

} // namespace
} // namespace peel
