#pragma once
#include "engine/core/coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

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
// `RoutineSelf self = co_await ThisRoutine{};` hands a routine what it knows
// about itself, without suspending it.
struct ThisRoutine {};

using RoutineId = uint64_t;

class RoutineScheduler;
template <class T> class RoutineOf;

namespace detail {
struct RoutineState {
    RoutineId id = 0;
    bool stopped = false;
};
} // namespace detail

// A routine's view of itself: its id from its first run on, and whether it
// has been stopped. A routine that calls out (an event, an operation) may be
// stopped by what it called while it still runs; it asks stopped() after
// such a call and returns instead of going on to its next wait.
class RoutineSelf {
public:
    RoutineId id() const { return state_ ? state_->id : 0; }
    bool stopped() const { return state_ && state_->stopped; }

private:
    friend class RoutinePromise;
    explicit RoutineSelf(std::shared_ptr<const detail::RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<const detail::RoutineState> state_;
};

struct RoutineWait {
    enum class Kind : uint8_t { Start, NextFrame, FixedStep, ScaledUntil, RealUntil, Condition };
    Kind kind = Kind::Start;
    uint64_t afterFrame = 0; // not before a frame later than this one
    double until = 0;        // on the clock the routine waits on
    std::function<bool()> condition;
};

// What every routine's coroutine promise shares: the scheduler sees routines
// through it, whatever they return.
class RoutinePromise {
public:
    RoutineWait wait;
    std::exception_ptr error;
    std::shared_ptr<detail::RoutineState> self = std::make_shared<detail::RoutineState>();

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(NextFixedStep);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(WaitUntil w);
    auto await_transform(ThisRoutine) {
        struct Awaiter {
            RoutineSelf self;
            bool await_ready() const noexcept { return true; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            RoutineSelf await_resume() const { return self; }
        };
        return Awaiter{RoutineSelf(self)};
    }
    // Another routine: it starts at once, and this one resumes once it has
    // finished, with its value (or its exception).
    template <class T> auto await_transform(RoutineOf<T> child);
    // A task: resumes in the first frame in which it is done, with its value.
    template <class T> auto await_transform(Task<T> task);

protected:
    // Called when the body throws.
    void keepError() { error = std::current_exception(); }
};

// Owns a routine's frame until the scheduler takes it over.
class RoutineBase {
public:
    RoutineBase() = default;
    RoutineBase(RoutineBase&& other) noexcept : handle_(other.handle_), promise_(other.promise_) {
        other.handle_ = {};
        other.promise_ = nullptr;
    }
    RoutineBase& operator=(RoutineBase&& other) noexcept;
    RoutineBase(const RoutineBase&) = delete;
    ~RoutineBase();
    explicit operator bool() const { return bool(handle_); }

protected:
    RoutineBase(std::coroutine_handle<> h, RoutinePromise* p) : handle_(h), promise_(p) {}
    RoutinePromise* promise() const { return promise_; }

private:
    friend class RoutineScheduler;
    std::coroutine_handle<> handle_;
    RoutinePromise* promise_ = nullptr;
};

namespace detail {
template <class T> struct RoutineResult : RoutinePromise {
    Promise<T> result;
    void return_value(T value) { result.complete(std::move(value)); }
};
template <> struct RoutineResult<void> : RoutinePromise {
    Promise<void> result;
    void return_void() { result.complete(); }
};
} // namespace detail

// A resumable routine on C++20 coroutines:
//   Routine blink() { while (true) { flip(); co_await WaitSeconds{0.5f}; } }
//   RoutineOf<int> countHits() { ...; co_return hits; }
// started with Component::startRoutine. A routine may co_await another
// routine (`int n = co_await countHits();`) or a Task.
template <class T> class RoutineOf : public RoutineBase {
public:
    struct promise_type : detail::RoutineResult<T> {
        RoutineOf get_return_object() {
            return RoutineOf(std::coroutine_handle<promise_type>::from_promise(*this), this);
        }
        void unhandled_exception() {
            this->keepError();
            this->result.fail(this->error);
        }
    };

    RoutineOf() = default;
    // What the routine returns, for code that starts it and wants the value.
    Task<T> task() const { return typed()->result.task(); }

private:
    friend class RoutinePromise;
    RoutineOf(std::coroutine_handle<> h, promise_type* p) : RoutineBase(h, p) {}
    promise_type* typed() const { return static_cast<promise_type*>(promise()); }
};

using Routine = RoutineOf<void>;

// Runs every routine of an engine: resumes each when what it waits for has come.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineId start(ObjectId owner, RoutineBase&& routine);
    // Stopping a routine stops the routine it awaits; a routine that awaits
    // the value of one that is stopped cannot go on and is stopped as well.
    void stop(RoutineId id);
    void stopAll(ObjectId owner);
    void stopEverything();
    bool running(RoutineId id) const;
    size_t count() const;

    // The scaled clock was set back by `seconds`: waits on it keep what they had left.
    void shiftScaledClock(double seconds);

    // Called by the loop.
    void resumeFixedStep();
    void resumeFrame();

    // The scheduler whose routine is being started or resumed (for child routines).
    static RoutineScheduler* active();
    void setClock(const struct Time* time) { time_ = time; }
    const struct Time& clock() const { return *time_; }

private:
    friend class RoutinePromise;
    struct Entry {
        RoutineId id;
        ObjectId owner;
        std::coroutine_handle<> handle;
        RoutinePromise* promise;
        bool cancelled = false;
        RoutineId awaiting = 0;    // the child routine this one waits for
        RoutineId awaitedBy = 0;   // the routine waiting for this one
        bool valueAwaited = false; // that routine needs this one's value
    };

    Entry* find(RoutineId id);
    Entry& add(ObjectId owner, RoutineBase&& routine);
    // Starts a child of the running routine; false when none runs or it was stopped.
    bool startChild(RoutineBase&& child, bool needsValue);
    void cancel(Entry& e);
    void resume(Entry& e);
    bool ready(const Entry& e, bool fixedPhase) const;
    void sweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    Entry* running_ = nullptr;
    int depth_ = 0;
    const struct Time* time_ = nullptr;
};

template <class T> auto RoutinePromise::await_transform(RoutineOf<T> child) {
    struct Awaiter {
        Task<T> task;
        bool started;
        bool await_ready() const noexcept { return started && task.done(); }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        T await_resume() const {
            // A routine awaiting a child that was stopped goes on when it needs
            // no value; one that needs the value was stopped with it.
            if constexpr (std::is_void_v<T>) {
                if (!task.abandoned()) task.get();
            } else {
                return task.get();
            }
        }
    };
    Task<T> task = child.task();
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    wait.condition = [task] { return task.done(); };
    RoutineScheduler* s = RoutineScheduler::active();
    bool started = s && s->startChild(std::move(child), !std::is_void_v<T>);
    return Awaiter{std::move(task), started};
}

template <class T> auto RoutinePromise::await_transform(Task<T> task) {
    struct Awaiter {
        Task<T> task;
        bool await_ready() const noexcept { return !task.valid() || task.done(); }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        T await_resume() const {
            if (!task.valid()) throw TaskAbandoned();
            if constexpr (std::is_void_v<T>)
                task.get();
            else
                return task.get();
        }
    };
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    wait.condition = [task] { return task.done(); };
    return Awaiter{std::move(task)};
}

} // namespace peel
