/*
 * Runs jobs on worker threads and hands their results back to the main thread. A job moves from
 * queue_ to a worker, then to completed_, and drain() finally calls its finish function along with
 * the posted calls. One mutex guards the queues and counters, and it is released while a job or
 * continuation runs. Without workers, drain() first does the queued work itself.
 */
#include "engine/services/thread_pool.h"

#include <algorithm>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/misuse.h"

namespace peel {

ThreadPool::ThreadPool(unsigned threads) {
    if (threads == 0) {
        unsigned hw = std::thread::hardware_concurrency();
        threads = hw > 1 ? hw - 1 : 1;
    }
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { workerLoop(); });
        } catch (const std::system_error& e) {
            // If some threads did start, the pool carries on with those and says nothing.
            if (workers_.empty())
                logInfo(cat("Thread pool: no worker thread can be started (", e.what(),
                            "); tasks run on the main thread between frames"));
            break;
        }
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // With the queue emptied under the same lock as the flag, each woken worker finds nothing
        // to take and returns.
        queue_.clear(); // work not yet started is dropped; running work finishes
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

void ThreadPool::submit(std::function<void()> work, std::function<void()> finish) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Job{nextSequence_++, std::move(work), std::move(finish)});
        ++outstanding_;
        ++running_;
    }
    wake_.notify_one();
}

void ThreadPool::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ended with no job to take, so the pool is stopping.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.work(); // exceptions are caught inside and kept with the task
        {
            std::lock_guard lock(mutex_);
            // The job is stored before running_ drops, under one lock, so a drain() waiting for
            // zero finds it in completed_.
            completed_.push_back(std::move(job));
            --running_;
        }
        finished_.notify_all();
    }
}

void ThreadPool::runQueuedHere() {
    std::deque<Job> queued;
    {
        std::lock_guard lock(mutex_);
        queued.swap(queue_);
    }
    for (Job& job : queued) {
        job.work();
        std::lock_guard lock(mutex_);
        completed_.push_back(std::move(job));
        --running_;
    }
}

void ThreadPool::reportTaskError(const std::exception_ptr& error) {
    logException("a thread-pool task", error);
}

void ThreadPool::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
}

size_t ThreadPool::pending() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

size_t ThreadPool::drain() {
    if (workers_.empty()) runQueuedHere();
    std::vector<Job> jobs;
    std::vector<std::function<void()>> calls;
    {
        std::unique_lock lock(mutex_);
        if (deterministic_) finished_.wait(lock, [this] { return running_ == 0; });
        // Both lists are taken out under the lock and run after it is released, so a continuation
        // can submit or post; what it adds waits for a later drain.
        jobs.swap(completed_);
        calls.swap(posted_);
        outstanding_ -= jobs.size();
    }
    // Workers may finish jobs 0, 1, 2 as 2, 0, 1; sorting by sequence restores the order of
    // submission.
    if (deterministic_)
        std::sort(jobs.begin(), jobs.end(),
                  [](const Job& a, const Job& b) { return a.sequence < b.sequence; });
    size_t ran = 0;
    auto guarded = [&](std::function<void()>& fn) {
        try {
            fn();
        } catch (const MisuseError&) {
            // Logged where it happened.
        } catch (const std::exception& e) {
            logError(cat("Exception in a task continuation: ", e.what()));
        } catch (...) {
            logError("Exception in a task continuation");
        }
        // A continuation that threw still counts as run.
        ++ran;
    };
    for (auto& j : jobs)
        guarded(j.finish);
    for (auto& c : calls)
        guarded(c);
    return ran;
}

} // namespace peel
