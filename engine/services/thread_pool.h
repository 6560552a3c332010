#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/routine.h"

namespace peel {

namespace detail {
template <class R> struct TaskState {
    std::optional<R> result;
    std::exception_ptr error;
    bool done = false; // seen by the main thread only: set when the continuation runs there
    std::vector<std::function<void()>> continuations;
};
template <> struct TaskState<void> {
    std::exception_ptr error;
    bool done = false;
    std::vector<std::function<void()>> continuations;
};
} // namespace detail

// The result of work handed to the thread pool. It is touched only on the
// main thread: it turns done when the pool's main-thread queue delivers the
// finished work, and then runs its continuations there.
//   Task<int> t = pool.run<int>([] { return scan(); });
//   t.then([](int n) { ... });            // on the main thread
//   if (!t.done()) co_await t;            // inside a routine
template <class R> class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<R>> s) : state_(std::move(s)) {}

    bool valid() const { return bool(state_); }
    bool done() const { return state_ && state_->done; }
    bool failed() const { return state_ && state_->error; }
    // The result once done (rethrows what the work threw).
    template <class U = R> std::enable_if_t<!std::is_void_v<U>, U&> get() const {
        if (state_->error) std::rethrow_exception(state_->error);
        return *state_->result;
    }
    template <class U = R> std::enable_if_t<std::is_void_v<U>> get() const {
        if (state_->error) std::rethrow_exception(state_->error);
    }

    // Runs fn on the main thread when the work is done (at once when it already is).
    template <class F> const Task& then(F fn) const {
        auto call = [s = state_, fn = std::move(fn)]() mutable {
            if constexpr (std::is_void_v<R>)
                fn();
            else
                fn(*s->result);
        };
        auto guarded = [s = state_, call = std::move(call)]() mutable {
            if (!s->error) call();
        };
        if (state_->done)
            guarded();
        else
            state_->continuations.push_back(std::move(guarded));
        return *this;
    }

    // `co_await task` inside a routine: resumes in the first frame in which the task is done.
    operator WaitUntil() const {
        return WaitUntil{[s = state_] { return !s || s->done; }};
    }

private:
    std::shared_ptr<detail::TaskState<R>> state_;
};

// Worker threads for work that must stay off the main thread. Finished work
// is posted to a main-thread queue that drain() empties once per frame; the
// tasks' continuations run there, in the order the work finished (in
// deterministic mode: in the order it was started).
class ThreadPool {
public:
    // threads 0: the hardware's count less one, at least one. Where no
    // thread can be started (the browser build has none) the pool runs on
    // the main thread instead, as MainThreadOnly does.
    explicit ThreadPool(unsigned threads = 0);
    // No workers: drain() does the queued work itself, then delivers it, so
    // results still arrive in the frame after they were started.
    struct MainThreadOnly {};
    explicit ThreadPool(MainThreadOnly) {}
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // In deterministic mode drain() first waits for all work started before
    // it, so results always arrive in the frame after they were started,
    // whatever the machine's speed (replays and tests rely on that).
    void setDeterministic(bool on) { deterministic_ = on; }
    bool deterministic() const { return deterministic_; }

    template <class R, class F> Task<R> run(F work) {
        auto state = std::make_shared<detail::TaskState<R>>();
        auto finish = [state] {
            state->done = true;
            if (state->error) reportTaskError(state->error);
            auto list = std::move(state->continuations);
            for (auto& c : list)
                c();
        };
        submit(
            [state, work = std::move(work)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>)
                        work();
                    else
                        state->result.emplace(work());
                } catch (...) {
                    state->error = std::current_exception();
                }
            },
            std::move(finish));
        return Task<R>(state);
    }
    template <class F> auto run(F work) { return run<std::invoke_result_t<F>>(std::move(work)); }

    // Runs fn on the main thread at the next drain (safe from any thread).
    void post(std::function<void()> fn);

    // Main thread, once per frame: runs the continuations of finished work
    // and posted calls. Returns how many ran.
    size_t drain();
    // Work started and not yet delivered.
    size_t pending() const;
    unsigned threadCount() const { return unsigned(workers_.size()); }

private:
    struct Job {
        uint64_t sequence;
        std::function<void()> work;
        std::function<void()> finish;
    };
    void submit(std::function<void()> work, std::function<void()> finish);
    void workerLoop();
    void runQueuedHere(); // the work of a pool without workers
    static void reportTaskError(const std::exception_ptr& error);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job> queue_;
    std::vector<Job> completed_; // work done, waiting for the main thread
    std::vector<std::function<void()>> posted_;
    std::vector<std::thread> workers_;
    uint64_t nextSequence_ = 0;
    size_t outstanding_ = 0; // started and not yet delivered
    size_t running_ = 0;     // queued or being worked on
    bool stopping_ = false;
    bool deterministic_ = false;
};

} // namespace peel
