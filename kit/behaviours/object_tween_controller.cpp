/*
 * Runs up to three tweens on its own object, one each for position, rotation and scale, and
 * remembers where each one is heading. The public operations work out an end value and hand it to
 * play, which replaces the running motion of that kind and stores the new tween's id. The stored
 * end lets a later relative call build on a motion that is still under way. Stop drops the motions
 * where they are, while Finish completes them.
 */
#include "kit/behaviours/object_tween_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"

namespace peel {

namespace {
// Null when the engine has no tween manager, so callers test the result.
TweenManager* tweensOf(const Component& c) {
    return c.engine().find<TweenManager>();
}

// An angle difference brought into (-180, 180]: how far a running turn still has to go.
float shortest(float degrees) {
    // For example, 350 becomes -10, -340 becomes 20, and -180 becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
} // namespace

bool ObjectTweenController::running(Kind kind) const {
    const TweenManager* tweens = tweensOf(*this);
    // The id alone does not tell: it stays set after a motion has ended by itself, so the manager
    // is asked as well.
    return tweens && motions_[kind].id && tweens->isActive(motions_[kind].id);
}

bool ObjectTweenController::IsMoving() const {
    return running(Move) || running(Turn) || running(Scale);
}

Vec3 ObjectTweenController::current(Kind kind) const {
    const Transform& t = transform();
    switch (kind) {
    case Move:
        return inWorld(kind) ? t.position() : t.localPosition();
    case Turn:
        return inWorld(kind) ? t.eulerAngles() : t.localEulerAngles();
    default:
        return t.localScale();
    }
}

Vec3 ObjectTweenController::from(Kind kind) const {
    const Motion& m = motions_[kind];
    // An end recorded in the other space cannot be added to, so after a change of WorldSpace the
    // object's present value is used instead.
    return running(kind) && m.world == inWorld(kind) ? m.end : current(kind);
}

void ObjectTweenController::play(Kind kind, const Vec3& end) {
    Motion& m = motions_[kind];
    TweenManager* tweens = tweensOf(*this);
    // Killed without the completing flag, so the replaced motion fires no OnComplete.
    if (tweens && m.id) tweens->kill(m.id);
    // The id starts at 0 and is filled in once the new tween exists. End and space are kept for
    // from().
    m = Motion{0, end, inWorld(kind)};
    Transform& t = transform();
    if (!tweens) {
        // Without the engine's tweens (a bare test engine) the motion is instant.
        if (kind == Move) m.world ? t.setPosition(end) : t.setLocalPosition(end);
        if (kind == Turn) m.world ? t.setEulerAngles(end) : t.setLocalEulerAngles(end);
        if (kind == Scale) t.setLocalScale(end);
        OnComplete.Invoke();
        return;
    }
    // Covers a negative Duration set from code.
    const float seconds = std::max(0.0f, Duration);
    Tween* tween = nullptr;
    if (kind == Move) tween = m.world ? &tweens->move(t, end, seconds) : &tweens->localMove(t, end, seconds);
    // The end angles may lie outside 0 to 360 on purpose, as TurnTo and TurnBy build them, so this
    // mode has to take them as they are.
    if (kind == Turn)
        tween = m.world ? &tweens->rotate(t, end, seconds, RotateMode::FastBeyond360)
                        : &tweens->localRotate(t, end, seconds, RotateMode::FastBeyond360);
    if (kind == Scale) tween = &tweens->scale(t, end, seconds);
    // The controller may go before its motion ends: the callback asks first.
    tween->setEase(Ease).onComplete([self = Ref<ObjectTweenController>(this)] {
        if (ObjectTweenController* c = self.get()) c->OnComplete.Invoke();
    });
    m.id = tween->id();
}

void ObjectTweenController::MoveTo(Vec3 position) {
    play(Move, position);
}

void ObjectTweenController::MoveBy(Vec3 offset) {
    play(Move, from(Move) + offset);
}

void ObjectTweenController::TurnTo(Vec3 angles) {
    // The short way: each angle goes to its nearest equivalent of the target.
    Vec3 now = current(Turn), end;
    // From 350 to a target of 10 the difference is -340, which becomes 20, so the tween runs to
    // 370 and not back through 340 degrees.
    for (int i = 0; i < 3; ++i)
        end[i] = now[i] + shortest(angles[i] - now[i]);
    play(Turn, end);
}

void ObjectTweenController::TurnBy(Vec3 angles) {
    // Counted from where the object is, plus what a running turn still has to go.
    Vec3 now = current(Turn), pending = from(Turn), end;
    // At 30, with a running turn that ends at 90, a call with 360 gives 30 + 60 + 360 = 450. The
    // given angles are not shortened, or a whole turn would come to nothing.
    for (int i = 0; i < 3; ++i)
        end[i] = now[i] + shortest(pending[i] - now[i]) + angles[i];
    play(Turn, end);
}

void ObjectTweenController::ScaleTo(Vec3 scale) {
    play(Scale, scale);
}

void ObjectTweenController::ScaleBy(Vec3 factors) {
    // While a scale to 2 is running, a factor of 3 aims at 6.
    play(Scale, from(Scale) * factors);
}

void ObjectTweenController::Stop() {
    TweenManager* tweens = tweensOf(*this);
    for (Motion& m : motions_) {
        if (tweens && m.id) tweens->kill(m.id);
        // The end stays in place but no longer counts, because running() needs an id.
        m.id = 0;
    }
}

void ObjectTweenController::Finish() {
    TweenManager* tweens = tweensOf(*this);
    if (!tweens) return;
    for (Motion& m : motions_) {
        // The id is cleared before the kill, because completing fires OnComplete and a listener
        // may start a new motion of this kind; clearing afterwards would lose the new id.
        TweenId id = m.id;
        m.id = 0;
        if (id) tweens->kill(id, true);
    }
}

void ObjectTweenController::onDisable() {
    Stop();
}

void ObjectTweenController::onDestroy() {
    Stop();
}

PEEL_REFLECT(ObjectTweenController, "ObjectTweenController") {
    type.doc(
        "Moves, turns and scales its own object when an event list asks (MoveTo, MoveBy, TurnTo, TurnBy, "
        "ScaleTo, ScaleBy), over Duration seconds with Ease; one motion of each kind at a time.");
    using C = ObjectTweenController;
    type.base<Component>()
        .field("Duration", &C::Duration, ValidRange(NumberRange::atLeast(0)))
        .doc("Seconds of scaled time a motion takes, 0 or more; 0 is at once.")
        .field("Ease", &C::Ease)
        .doc("The curve a motion follows from start to end.")
        .field("WorldSpace", &C::WorldSpace)
        .doc("Positions and angles in world space instead of the parent's; scale is always the object's own.")
        .field("OnComplete", &C::OnComplete)
        .doc("Invoked when a motion reaches its end (not when it is stopped or replaced).")
        .property("IsMoving", &C::IsMoving)
        .doc("Whether a motion is running.")
        .operation("MoveTo", &C::MoveTo)
        .doc("Moves the object to the given position.")
        .operation("MoveBy", &C::MoveBy)
        .doc("Moves the object by the given offset, counted from where a running move would end.")
        .operation("TurnTo", &C::TurnTo)
        .doc("Turns the object the short way to the given Euler angles, degrees.")
        .operation("TurnBy", &C::TurnBy)
        .doc("Turns the object by the given Euler angles, degrees, a whole turn and more included.")
        .operation("ScaleTo", &C::ScaleTo)
        .doc("Scales the object to the given scale.")
        .operation("ScaleBy", &C::ScaleBy)
        .doc("Multiplies the object's scale by the given factors, axis by axis.")
        .operation("Stop", &C::Stop)
        .doc("Leaves every motion where it is now.")
        .operation("Finish", &C::Finish)
        .doc("Puts every running motion at its end at once; each fires OnComplete.");
}

} // namespace peel
