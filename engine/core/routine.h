#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace peel {

// Awaitables a routine can suspend on.
struct NextFrame {};
struct NextFixedStep {};
struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};

using RoutineId = uint64_t;

class RoutineScheduler;
class Routine;

struct RoutineWait {
    enum class Kind : uint8_t { Start, NextFrame, FixedStep, ScaledUntil, RealUntil, Condition };
    Kind kind = Kind::Start;
    uint64_t afterFrame = 0; // not before a frame later than this one
    double until = 0; // on the clock the routine waits on
    std::function<bool()> condition;
};

// A resumable routine on C++20 coroutines:
//   Routine blink() { while (true) { flip(); co_await WaitSeconds{0.5f}; } }
// started with Component::startRoutine. A routine may co_await another
// Routine; it then resumes once that one has finished.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(NextFixedStep);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return bool(handle_); }

private:
    Handle handle_;
};

// Runs every routine of an engine: resumes each when what it waits for has come.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineId start(ObjectId owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(ObjectId owner);
    void stopEverything();
    bool running(RoutineId id) const;
    size_t count() const;

    // Called by the loop.
    void resumeFixedStep();
    void resumeFrame();

    // The scheduler whose routine is being started or resumed (for child routines).
    static RoutineScheduler* active();
    void setClock(const struct Time* time) { time_ = time; }
    const struct Time& clock() const { return *time_; }

private:
    struct Entry {
        RoutineId id;
        ObjectId owner;
        Routine::Handle handle;
        bool cancelled = false;
    };

    void resume(Entry& e);
    bool ready(const Entry& e, bool fixedPhase) const;
    void sweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    Entry* running_ = nullptr;
    int depth_ = 0;
    const struct Time* time_ = nullptr;
    friend struct Routine::promise_type;
};

} // namespace peel
