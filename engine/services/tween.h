#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/stage.h"
#include "engine/services/ease.h"

namespace peel {

class Transform;
class Engine;

enum class LoopType {
    Restart,     // every loop starts again from the start value
    Yoyo,        // every other loop plays backwards: back and forth
    Incremental, // every loop continues from where the last one ended
};

enum class RotateMode {
    Fast,          // the shortest way to the target rotation
    FastBeyond360, // the Euler angles move from the start angles to the given ones
};

using TweenId = uint64_t;

// One running tween. Made by TweenManager and configured at once, fluently:
//   tweens.moveX(t, 3, 0.5f).setEase(Ease::Linear).onComplete([] { ... });
// The reference stays good until the tween completes or is killed; keep its
// id() (and ask TweenManager::isActive) to refer to it later.
class Tween {
public:
    enum class Kind : uint8_t { Position, LocalPosition, Rotation, LocalRotation, LocalScale, Float };
    // The components of a position or scale a tween moves; the others keep
    // whatever they hold on each frame.
    using Axes = uint8_t;
    static constexpr Axes AxisX = 1, AxisY = 2, AxisZ = 4, AllAxes = AxisX | AxisY | AxisZ;

    Tween& setEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    // loops -1: forever. A loop count of 1 or less plays once.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart) {
        loops_ = loops;
        loopType_ = type;
        return *this;
    }
    Tween& setDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    // Advance in real time instead of scaled time.
    Tween& setIgnoreTimeScale(bool ignore = true) {
        ignoreTimeScale_ = ignore;
        return *this;
    }
    // Runs once, after the last loop; never for a killed tween or an endless loop.
    Tween& onComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    // Runs at the end of every loop.
    Tween& onStepComplete(std::function<void()> fn) {
        onStepComplete_ = std::move(fn);
        return *this;
    }

    TweenId id() const { return id_; }
    Kind kind() const { return kind_; }
    ObjectId target() const { return target_; }
    float duration() const { return duration_; }
    Ease ease() const { return ease_; }
    // Seconds played, delay excluded.
    double elapsed() const { return elapsed_; }
    int completedLoops() const { return completedLoops_; }
    bool active() const { return !killed_ && !complete_; }

private:
    friend class TweenManager;
    void startUp(Transform* t);
    void apply(Transform* t, float legT, int leg);
    // Advances by dt; true when the tween has finished. t is the target (null for a float tween).
    bool advance(Transform* t, double dt, std::vector<std::function<void()>>& callbacks);

    TweenId id_ = 0;
    Kind kind_ = Kind::Position;
    ObjectId target_;
    Axes axes_ = AllAxes;
    RotateMode rotateMode_ = RotateMode::Fast;
    Vec3 from_{0}, to_{0};
    Quat qFrom_{1, 0, 0, 0}, qTo_{1, 0, 0, 0};
    std::function<float()> getter_;
    std::function<void(float)> setter_;
    float duration_ = 0;
    float delay_ = 0;
    double elapsed_ = 0;
    double delayElapsed_ = 0;
    Ease ease_ = Ease::Default;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    int completedLoops_ = 0;
    bool started_ = false;
    bool killed_ = false;
    bool complete_ = false;
    bool ignoreTimeScale_ = false;
    std::function<void()> onComplete_;
    std::function<void()> onStepComplete_;
};

// The engine's tweening facility: moves, rotates and scales transforms (and
// tweens any float) over a duration. A stage: it advances every tween in
// the frame's update phase, after the components' updates and routines, by
// the frame's scaled time (nothing moves at time scale 0). A tween takes its
// start value when it first advances; it is dropped silently when its
// target is destroyed. Completion callbacks run on the main thread there.
class TweenManager : public Stage {
public:
    TweenManager() = default;
    ~TweenManager() override;

    // World position (all axes, or one).
    Tween& move(Transform& t, const Vec3& to, float duration);
    Tween& moveX(Transform& t, float to, float duration);
    Tween& moveY(Transform& t, float to, float duration);
    Tween& moveZ(Transform& t, float to, float duration);
    // Local position.
    Tween& localMove(Transform& t, const Vec3& to, float duration);
    Tween& localMoveX(Transform& t, float to, float duration);
    Tween& localMoveY(Transform& t, float to, float duration);
    Tween& localMoveZ(Transform& t, float to, float duration);
    // World and local rotation to Euler angles in degrees, or to a quaternion.
    Tween& rotate(Transform& t, const Vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
    Tween& localRotate(Transform& t, const Vec3& eulerDegrees, float duration,
                       RotateMode mode = RotateMode::Fast);
    Tween& rotateQuaternion(Transform& t, const Quat& to, float duration);
    Tween& localRotateQuaternion(Transform& t, const Quat& to, float duration);
    // Local scale.
    Tween& scale(Transform& t, const Vec3& to, float duration);
    Tween& scale(Transform& t, float uniform, float duration) { return scale(t, Vec3(uniform), duration); }
    Tween& scaleX(Transform& t, float to, float duration);
    Tween& scaleY(Transform& t, float to, float duration);
    Tween& scaleZ(Transform& t, float to, float duration);
    // Any float: getter read at start, setter called every advance. `owner`
    // (optional) ends the tween when destroyed and is what kill(owner) matches.
    Tween& to(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
              Object* owner = nullptr);

    // Kills every tween of the target; with complete, each first jumps to
    // its end value and runs its completion. Returns how many were killed.
    int kill(const Object& target, bool complete = false);
    bool kill(TweenId id, bool complete = false);
    void killAll();
    bool isActive(TweenId id) const;
    int activeCount() const;
    int activeCount(const Object& target) const;

    // Advances every tween by dt (the stage does this each frame).
    void advance(double scaledDt, double realDt);

    void update(Engine& engine) override;

private:
    Tween& add(Tween::Kind kind, Object* target, float duration);
    Tween& moveAxes(Tween::Kind kind, Transform& t, const Vec3& to, Tween::Axes axes, float duration);
    Tween* findTween(TweenId id) const;
    void completeNow(Tween& t, std::vector<std::function<void()>>& callbacks);
    void runCallbacks(std::vector<std::function<void()>>& callbacks);
    void sweep();

    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    int depth_ = 0;
};

} // namespace peel
