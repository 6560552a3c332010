#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/task.h"

namespace peel {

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

    // The task turns done on the main thread, when drain() delivers the
    // finished work; awaiting it from a routine or then() both wait for that.
    template <class R, class F> Task<R> run(F work) {
        struct Delivery {
            Promise<R> promise;
            std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> result;
            std::exception_ptr error;
        };
        auto job = std::make_shared<Delivery>();
        Task<R> task = job->promise.task();
        submit(
            [job, work = std::move(work)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        work();
                        job->result.emplace();
                    } else {
                        job->result.emplace(work());
                    }
                } catch (...) {
                    job->error = std::current_exception();
                }
            },
            [job] {
                if (job->error) {
                    reportTaskError(job->error);
                    job->promise.fail(job->error);
                } else if constexpr (std::is_void_v<R>) {
                    job->promise.complete();
                } else {
                    job->promise.complete(std::move(*job->result));
                }
            });
        return task;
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
