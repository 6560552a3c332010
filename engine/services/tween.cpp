/*
 * Moves, scales and rotates Transforms, or drives a float through a getter and setter, by
 * interpolating over time. The TweenManager factory functions create a Tween holding its end
 * value, and each pass of TweenManager::advance steps every active one and runs the callbacks it
 * queued. Tweens refer to targets by id and look them up again on every pass, so a destroyed
 * target ends its tween. Ending a tween only sets a flag; sweep erases it later, and depth_ keeps
 * the kill functions from sweeping while a pass or callback is under way.
 */
#include "engine/services/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/misuse.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {
namespace {
// Accumulated frame lengths reach a duration a hair late in floating point;
// this keeps a 0.5 s tween at 60 frames per second to exactly 30 frames.
constexpr double Tolerance = 1e-6;

// A tween's target id was taken from a Transform, and an id never resolves to
// another object, so whatever it resolves to is that Transform.
Transform* transformOf(ObjectId id) {
    return static_cast<Transform*>(ObjectTable::resolve(id));
}

// Takes the flagged components from value and keeps the rest. With AxisX and AxisZ set, current
// (1, 2, 3) and value (9, 8, 7) give (9, 2, 7).
Vec3 withAxes(Vec3 current, const Vec3& value, Tween::Axes axes) {
    if (axes & Tween::AxisX) current.x = value.x;
    if (axes & Tween::AxisY) current.y = value.y;
    if (axes & Tween::AxisZ) current.z = value.z;
    return current;
}
} // namespace

// Records the start value when motion begins, not when the tween is created, so changes made to
// the target during the delay count. Only a Float tween may come here with a null t.
void Tween::startUp(Transform* t) {
    started_ = true;
    if (!t && kind_ != Kind::Float) return;
    switch (kind_) {
    case Kind::Position:
        from_ = t->position();
        break;
    case Kind::LocalPosition:
        from_ = t->localPosition();
        break;
    case Kind::LocalScale:
        from_ = t->localScale();
        break;
    case Kind::Rotation:
        // Both forms are kept because apply slerps from the quaternion in Fast mode and
        // interpolates the Euler angles otherwise.
        qFrom_ = t->rotation();
        from_ = math::eulerAngles(qFrom_);
        break;
    case Kind::LocalRotation:
        qFrom_ = t->localRotation();
        from_ = math::eulerAngles(qFrom_);
        break;
    case Kind::Float:
        from_.x = getter_ ? getter_() : 0;
        break;
    }
}

// Writes the value at fraction legT of the given leg, where leg counts loops from 0. The value is
// worked out afresh from from_ and to_ each time, so no error builds up from frame to frame.
void Tween::apply(Transform* t, float legT, int leg) {
    // A backwards leg of a yoyo plays the curve in reverse.
    bool backwards = loopType_ == LoopType::Yoyo && (leg % 2 == 1);
    // On yoyo leg 1, a legT of 0.25 reads the curve at 0.75.
    float e = evaluateEase(ease_, backwards ? 1 - legT : legT);
    Vec3 from = from_, to = to_;
    // Each leg is shifted by the whole distance covered before it: from 0 to 10, leg 2 runs from
    // 20 to 30. Rotation kinds do not get this shift.
    if (loopType_ == LoopType::Incremental && kind_ != Kind::Rotation && kind_ != Kind::LocalRotation) {
        Vec3 step = to_ - from_;
        from += step * float(leg);
        to += step * float(leg);
    }
    Vec3 v = from + (to - from) * e;
    // Handled before the null check because a Float tween has no Transform.
    if (kind_ == Kind::Float) {
        if (setter_) setter_(v.x);
        return;
    }
    if (!t) return;
    switch (kind_) {
    case Kind::Position:
        // Reading the current position on each call leaves the other axes to whoever else moves
        // them, so a moveX and a moveY can run together on one Transform.
        t->setPosition(axes_ == AllAxes ? v : withAxes(t->position(), v, axes_));
        break;
    case Kind::LocalPosition:
        t->setLocalPosition(axes_ == AllAxes ? v : withAxes(t->localPosition(), v, axes_));
        break;
    case Kind::LocalScale:
        t->setLocalScale(axes_ == AllAxes ? v : withAxes(t->localScale(), v, axes_));
        break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
        // The Euler path keeps whole turns: from 0 to 720 degrees, the halfway value is 360. A
        // quaternion cannot tell those angles apart, so the slerp would lose the turns.
        Quat q = rotateMode_ == RotateMode::Fast ? math::slerpUnclamped(qFrom_, qTo_, e) : math::euler(v);
        if (kind_ == Kind::Rotation)
            t->setRotation(q);
        else
            t->setLocalRotation(q);
        break;
    }
    case Kind::Float:
        break;
    }
}

bool Tween::advance(Transform* t, double dt, std::vector<std::function<void()>>& callbacks) {
    // The frame that ends the delay passes its remainder on to the motion. With a delay of 0.5 and
    // steps of 0.3, the second step reaches 0.6 and plays 0.1 seconds.
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ + Tolerance < delay_) return false;
        dt = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    if (!started_) startUp(t);
    elapsed_ += dt;
    int loops = loops_ == 0 ? 1 : loops_;
    // Without a duration there is nothing to divide by below, so the tween jumps to its end and
    // finishes in this step, even when set to loop forever.
    if (duration_ <= 0) {
        apply(t, 1, 0);
        completedLoops_ = loops < 0 ? 1 : loops;
        complete_ = true;
        if (onStepComplete_) callbacks.push_back(onStepComplete_);
        if (onComplete_) callbacks.push_back(onComplete_);
        return true;
    }
    // With a duration of 0.5, an elapsed time of 0.7 is 1.4 legs: one finished, and the next 0.4
    // of the way through.
    double legs = (elapsed_ + Tolerance) / duration_;
    int finishedLegs = int(std::floor(legs));
    if (loops > 0 && finishedLegs >= loops) {
        // The last loop ends exactly on its end value.
        apply(t, 1, loops - 1);
        // One long step can finish several loops, and each still queues its own step callback.
        for (; completedLoops_ < loops; ++completedLoops_)
            if (onStepComplete_) callbacks.push_back(onStepComplete_);
        complete_ = true;
        if (onComplete_) callbacks.push_back(onComplete_);
        return true;
    }
    for (; completedLoops_ < finishedLegs; ++completedLoops_)
        if (onStepComplete_) callbacks.push_back(onStepComplete_);
    // The clamp is needed because Tolerance can count a leg as finished slightly early, which
    // makes the remainder a tiny negative number.
    float legT = float(std::clamp((elapsed_ - double(finishedLegs) * duration_) / duration_, 0.0, 1.0));
    if (finishedLegs > 0 && legT < Tolerance && elapsed_ + Tolerance >= double(finishedLegs) * duration_ &&
        elapsed_ - double(finishedLegs) * duration_ <= Tolerance) {
        // Exactly on a loop boundary: show the end of the leg just finished.
        apply(t, 1, finishedLegs - 1);
        return false;
    }
    apply(t, legT, finishedLegs);
    return false;
}

TweenManager::~TweenManager() = default;

// Ids start at 1, so the default id_ of 0 names no tween made here. A negative duration becomes 0
// and finishes at its first step.
Tween& TweenManager::add(Tween::Kind kind, Object* target, float duration) {
    auto t = std::make_unique<Tween>();
    t->id_ = nextId_++;
    t->kind_ = kind;
    t->target_ = target ? target->id() : ObjectId{};
    t->duration_ = std::max(0.0f, duration);
    // Taken before the move empties t. The Tween lives on the heap, so the reference holds when
    // tweens_ grows.
    Tween& ref = *t;
    tweens_.push_back(std::move(t));
    return ref;
}

// Shared by the position and scale functions. The zeros that the one-axis versions pass for the
// other components are never written, since axes masks them out.
Tween& TweenManager::moveAxes(Tween::Kind kind, Transform& t, const Vec3& to, Tween::Axes axes,
                              float duration) {
    Tween& tw = add(kind, &t, duration);
    tw.to_ = to;
    tw.axes_ = axes;
    return tw;
}

Tween& TweenManager::move(Transform& t, const Vec3& to, float d) {
    return moveAxes(Tween::Kind::Position, t, to, Tween::AllAxes, d);
}
Tween& TweenManager::moveX(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::Position, t, Vec3(to, 0, 0), Tween::AxisX, d);
}
Tween& TweenManager::moveY(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::Position, t, Vec3(0, to, 0), Tween::AxisY, d);
}
Tween& TweenManager::moveZ(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::Position, t, Vec3(0, 0, to), Tween::AxisZ, d);
}
Tween& TweenManager::localMove(Transform& t, const Vec3& to, float d) {
    return moveAxes(Tween::Kind::LocalPosition, t, to, Tween::AllAxes, d);
}
Tween& TweenManager::localMoveX(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalPosition, t, Vec3(to, 0, 0), Tween::AxisX, d);
}
Tween& TweenManager::localMoveY(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalPosition, t, Vec3(0, to, 0), Tween::AxisY, d);
}
Tween& TweenManager::localMoveZ(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalPosition, t, Vec3(0, 0, to), Tween::AxisZ, d);
}
Tween& TweenManager::scale(Transform& t, const Vec3& to, float d) {
    return moveAxes(Tween::Kind::LocalScale, t, to, Tween::AllAxes, d);
}
Tween& TweenManager::scaleX(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalScale, t, Vec3(to, 0, 0), Tween::AxisX, d);
}
Tween& TweenManager::scaleY(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalScale, t, Vec3(0, to, 0), Tween::AxisY, d);
}
Tween& TweenManager::scaleZ(Transform& t, float to, float d) {
    return moveAxes(Tween::Kind::LocalScale, t, Vec3(0, 0, to), Tween::AxisZ, d);
}

// Stores the goal both as angles and as a quaternion, because apply picks one by rotateMode_.
Tween& TweenManager::rotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    Tween& tw = add(Tween::Kind::Rotation, &t, d);
    tw.to_ = euler;
    tw.qTo_ = math::euler(euler);
    tw.rotateMode_ = mode;
    return tw;
}

Tween& TweenManager::localRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    Tween& tw = add(Tween::Kind::LocalRotation, &t, d);
    tw.to_ = euler;
    tw.qTo_ = math::euler(euler);
    tw.rotateMode_ = mode;
    return tw;
}

Tween& TweenManager::rotateQuaternion(Transform& t, const Quat& to, float d) {
    Tween& tw = add(Tween::Kind::Rotation, &t, d);
    // Slerp expects unit quaternions. rotateMode_ stays Fast here, so the motion follows qTo_ and
    // not the angles.
    tw.qTo_ = glm::normalize(to);
    tw.to_ = math::eulerAngles(tw.qTo_);
    return tw;
}

Tween& TweenManager::localRotateQuaternion(Transform& t, const Quat& to, float d) {
    Tween& tw = add(Tween::Kind::LocalRotation, &t, d);
    tw.qTo_ = glm::normalize(to);
    tw.to_ = math::eulerAngles(tw.qTo_);
    return tw;
}

// The getter is not called until the tween starts. Without an owner target_ stays empty, which the
// liveness checks accept as alive.
Tween& TweenManager::to(std::function<float()> getter, std::function<void(float)> setter, float to, float d,
                        Object* owner) {
    Tween& tw = add(Tween::Kind::Float, owner, d);
    tw.getter_ = std::move(getter);
    tw.setter_ = std::move(setter);
    tw.to_ = Vec3(to, 0, 0);
    return tw;
}

// May return a tween that has ended but is not yet swept, so callers also check active().
Tween* TweenManager::findTween(TweenId id) const {
    for (auto& t : tweens_)
        if (t->id_ == id) return t.get();
    return nullptr;
}

// Jumps to the end of the last loop and queues only onComplete_. Three Incremental loops from 0 to
// 10 land on 30; an endless tween is treated as having one loop. If the target is gone, the tween
// is killed without a callback.
void TweenManager::completeNow(Tween& t, std::vector<std::function<void()>>& callbacks) {
    if (!t.active()) return;
    Transform* target = t.kind_ == Tween::Kind::Float ? nullptr : transformOf(t.target_);
    bool targetAlive =
        t.kind_ == Tween::Kind::Float ? (!t.target_ || ObjectTable::resolve(t.target_)) : target != nullptr;
    if (!targetAlive) {
        t.killed_ = true;
        return;
    }
    // The final value can depend on from_, as in Incremental or on a backwards Yoyo leg, so a
    // tween that has not started must read it first.
    if (!t.started_) t.startUp(target);
    int loops = t.loops_ < 0 ? 1 : std::max(1, t.loops_);
    t.apply(target, 1, loops - 1);
    t.complete_ = true;
    if (t.onComplete_) callbacks.push_back(t.onComplete_);
}

// Callbacks are collected and run after the loop, when every match is already marked killed, so
// they cannot disturb the scan and see these tweens as inactive.
int TweenManager::kill(const Object& target, bool complete) {
    std::vector<std::function<void()>> callbacks;
    int n = 0;
    ObjectId id = target.id();
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.target_ != id || !t.active()) continue;
        ++n;
        if (complete) completeNow(t, callbacks);
        t.killed_ = true;
    }
    runCallbacks(callbacks);
    // When called from a callback, erasing here would shift the list under the pass that is
    // walking it; that pass sweeps at its end.
    if (depth_ == 0) sweep();
    return n;
}

bool TweenManager::kill(TweenId id, bool complete) {
    Tween* t = findTween(id);
    if (!t || !t->active()) return false;
    std::vector<std::function<void()>> callbacks;
    if (complete) completeNow(*t, callbacks);
    t->killed_ = true;
    runCallbacks(callbacks);
    if (depth_ == 0) sweep();
    return true;
}

// Runs no completion callbacks.
void TweenManager::killAll() {
    for (auto& t : tweens_)
        t->killed_ = true;
    if (depth_ == 0) sweep();
}

bool TweenManager::isActive(TweenId id) const {
    Tween* t = findTween(id);
    return t && t->active();
}

// Counts tweens still waiting out their delay, but not ended ones awaiting the sweep.
int TweenManager::activeCount() const {
    int n = 0;
    for (auto& t : tweens_)
        n += t->active();
    return n;
}

int TweenManager::activeCount(const Object& target) const {
    int n = 0;
    for (auto& t : tweens_)
        n += t->active() && t->target_ == target.id();
    return n;
}

// Exceptions stop here, so one failing callback neither skips the others nor leaves depth_ raised,
// which would keep the kill functions from sweeping.
void TweenManager::runCallbacks(std::vector<std::function<void()>>& callbacks) {
    ++depth_;
    for (auto& fn : callbacks) {
        try {
            fn();
        } catch (const MisuseError&) {
            // Logged where it happened.
        } catch (const std::exception& e) {
            logError(cat("Exception in a tween callback: ", e.what()));
        } catch (...) {
            logError("Exception in a tween callback");
        }
    }
    --depth_;
    callbacks.clear();
}

void TweenManager::advance(double scaledDt, double realDt) {
    ++depth_;
    std::vector<std::function<void()>> callbacks;
    // Tweens made by a callback during this pass start with the next one.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Stays valid if a callback adds tweens and the vector reallocates, because only the
        // owning pointers move.
        Tween& t = *tweens_[i];
        if (!t.active()) continue;
        Transform* target = t.kind_ == Tween::Kind::Float ? nullptr : transformOf(t.target_);
        bool alive = t.kind_ == Tween::Kind::Float ? (!t.target_ || ObjectTable::resolve(t.target_))
                                                   : target != nullptr;
        if (!alive) {
            t.killed_ = true;
            continue;
        }
        double dt = t.ignoreTimeScale_ ? realDt : scaledDt;
        if (dt <= 0 && t.started_ && t.duration_ > 0) continue; // frozen time moves nothing
        // A tween still in its delay does not even read its start value while time is frozen. One
        // with zero duration and no delay left passes all three checks and finishes.
        if (dt <= 0 && t.delay_ > 0 && t.delayElapsed_ < t.delay_) continue;
        if (dt <= 0 && t.duration_ > 0) {
            // Frozen time: the tween takes its start value but does not move.
            if (!t.started_) t.startUp(target);
            continue;
        }
        t.advance(target, dt, callbacks);
        // Run after each tween rather than at the end of the pass, so a callback that kills a
        // later tween stops it before it moves this frame.
        if (!callbacks.empty()) runCallbacks(callbacks);
    }
    --depth_;
    sweep();
}

void TweenManager::update(Engine& engine) {
    const Time& time = engine.time();
    advance(time.deltaTime, time.unscaledDeltaTime);
}

// Destroys the ended tweens, which is when references to them become invalid. The others keep
// their order.
void TweenManager::sweep() {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->active(); }),
                  tweens_.end());
}

PEEL_REFLECT(LoopType, "LoopType") {
    type.doc(
        "How a looping tween starts its next round: from the start, backwards, or on from where it ended.");
    // These names are listed by hand, so a value added to LoopType needs its own entry.
    type.enumerator("Restart", LoopType::Restart)
        .enumerator("Yoyo", LoopType::Yoyo)
        .enumerator("Incremental", LoopType::Incremental);
}

PEEL_REFLECT(RotateMode, "RotateMode") {
    type.doc("How a rotation tween turns: the short way, or through every degree of the angles given.");
    type.enumerator("Fast", RotateMode::Fast).enumerator("FastBeyond360", RotateMode::FastBeyond360);
}

} // namespace peel
