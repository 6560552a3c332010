#pragma once
#include "engine/core/stage.h"
#include "game/bot/autoplay.h"

namespace peel {

class GameObject;

// One decision per frame, taken after the frame's updates and delivered with
// the next frame's input: hold the press while the coil has work ahead
// (a wall, a figure, a figure box, coins or the hoop), let go for a frame
// once the coil has burst its wall and another wall is coming (a coil bursts
// only one), start early enough that the coil is old enough for a stone
// wall, and hold through the finish so the last coil reaches the board.
class AutoplayStage final : public Stage {
public:
    explicit AutoplayStage(const AutoplayOptions& options = {})
        : clickThroughInput_(options.clickThroughInput), missLastWall_(options.missLastWall) {}
    void update(Engine& engine) override;
    // Each level is played from a fresh plan: the press counts from a
    // release, as at the game's start.
    void sceneStarting(Engine& engine) override;

    // What the bot does with the press this frame (for tests and tools).
    bool holding() const { return holding_; }
    // A tool or a test takes the press over (false) or hands it back; taking
    // it over lets go of a press the bot held.
    void setPlaying(Engine& engine, bool playing);
    bool playing() const { return playing_; }

    // Frames a panel stays on screen before the bot clicks its button.
    static constexpr int PanelDelayFrames = 45;
    // How far ahead of the coil's front the bot starts to hold for a target.
    static constexpr float HoldAhead = 12.0f;
    // Longer holds only grow the coil: with nothing close it is let go.
    static constexpr float LongestHold = 4.0f;
    // A spent coil is let go when the next wall is this close.
    static constexpr float ReleaseAhead = 14.0f;

private:
    void play(Engine& engine);
    void press(Engine& engine, bool down);
    bool clickPanel(Engine& engine, GameObject& panel);

    bool playing_ = true;
    bool clickThroughInput_ = false;
    bool missLastWall_ = false;
    bool mouseDown_ = false; // a button press through the input, released next frame
    bool holding_ = false;
    int releasedFrames_ = 0;
    int panelFrames_ = 0;
};

} // namespace peel
