#pragma once
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/services/ease.h"
#include "engine/services/tween.h"
#include "kit/foundations/base_event.h"

namespace peel {

// Moves, turns and scales its own object when an event list asks, over
// `Duration` seconds with `Ease`: a listener names the operation and gives the
// value as its argument ({"method": "MoveBy", "argument": [0, 2, 0]}). Each kind
// of motion (move, turn, scale) runs one at a time: a new one replaces the one
// running, and a "By" counts from where the running one would have ended, so
// two quick MoveBy [0, 1, 0] end two units up. Kinds run side by side.
// OnComplete fires when a motion reaches its end; a stopped one fires nothing.
// A controller switched off stops its motions where they are.
class ObjectTweenController : public Component {
public:
    float Duration = 1;
    peel::Ease Ease = peel::Ease::Default;
    // Positions and rotations in world space instead of the parent's; scale is
    // always the object's own.
    bool WorldSpace = false;
    BaseEvent<> OnComplete;

    void MoveTo(Vec3 position);
    void MoveBy(Vec3 offset);
    // Euler angles in degrees: TurnTo goes the short way, TurnBy turns by the
    // angles given, a whole turn and more included.
    void TurnTo(Vec3 angles);
    void TurnBy(Vec3 angles);
    void ScaleTo(Vec3 scale);
    // Multiplies the scale, axis by axis: [2, 2, 2] doubles it.
    void ScaleBy(Vec3 factors);
    // Leaves every motion where it is now.
    void Stop();
    // Puts every running motion at its end at once (each fires OnComplete).
    void Finish();
    bool IsMoving() const;

    void onDisable() override;
    void onDestroy() override;

private:
    PEEL_REFLECT_PRIVATE(ObjectTweenController);
    enum Kind { Move, Turn, Scale, Kinds };
    struct Motion {
        TweenId id = 0;
        Vec3 end{0};
        bool world = false;
    };
    bool running(Kind kind) const;
    bool inWorld(Kind kind) const { return kind != Scale && WorldSpace; }
    Vec3 current(Kind kind) const;
    // Where a "By" starts: the running motion's end, or where the object is.
    Vec3 from(Kind kind) const;
    void play(Kind kind, const Vec3& end);

    std::array<Motion, Kinds> motions_{};
};

} // namespace peel
