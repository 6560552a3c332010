#pragma once
#include <map>
#include <optional>
#include <vector>

#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_layout.h"

namespace peel {

class Engine;
class Button;

// Routes pointers to the UI: each press goes to the topmost graphic under
// it, and from there to the nearest object (the graphic's or a parent's)
// that takes the event. A release sends pointer-up to the object that took
// the press, then a click when the release is over that same object.
// Mouse buttons and touches come from the input each frame; code can press
// pointers too, as a player would.
class EventSystem {
public:
    explicit EventSystem(Engine& engine);

    // Reads this frame's mouse and touches (the UI stage calls it at the frame start).
    void process();

    // The topmost raycast target's object under a screen point, or null.
    GameObject* raycast(Vec2 screenPoint);
    bool isPointerOverGameObject(Vec2 screenPoint) { return raycast(screenPoint) != nullptr; }

    // Pointers driven by code (ids from -100 down are free for this).
    void pointerDown(int pointerId, Vec2 screenPoint, int button = 0);
    void pointerUp(int pointerId, Vec2 screenPoint);
    void pointerCancel(int pointerId);
    bool pointerIsDown(int pointerId) const;
    // Moves a pressed pointer (a finger or the mouse follow the device by themselves).
    void pointerMove(int pointerId, Vec2 screenPoint);
    // Where a pressed pointer is now; nothing when it is not pressed.
    std::optional<Vec2> pointerPosition(int pointerId) const;

    // A press and a release at once at a screen point; true when something took the click.
    bool click(Vec2 screenPoint);
    // Clicks at the centre of the button's rect, through the routing (so a
    // panel lying over it takes the click instead). True when the button got it.
    bool clickButton(const Button& button);
    // A press at the next frame start, released `holdFrames` frames later.
    void queueClick(Vec2 screenPoint, int holdFrames = 1);
    bool clickQueued() const { return !queued_.empty(); }

    UiLayout& layout() { return layout_; }

private:
    struct Pointer {
        PointerEventData data;
        bool eligibleForClick = false;
    };
    struct Queued {
        Vec2 point;
        int holdFrames;
        int pointerId;
        bool pressed = false;
    };
    GameObject* handlerFor(GameObject* from, PointerEventType type) const;
    void execute(GameObject& target, PointerEventType type, const PointerEventData& data);
    void updateHover(Vec2 point, bool present);

    Engine& engine_;
    UiLayout layout_;
    std::map<int, Pointer> pointers_;
    std::vector<Queued> queued_;
    Ref<GameObject> hover_;
    int nextVirtual_ = -100;
};

} // namespace peel
