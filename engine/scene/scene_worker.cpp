/*
 * Runs posted jobs one after another on a single thread, or on the thread of whoever waits for a
 * job that has not been taken yet. The queue and the Job handle share one state, and its `taken`
 * flag, set under the job's own mutex, lets just one side run or drop the work. The queue has a
 * separate mutex that is let go before a job runs, so slow work does not hold up post().
 */
#include "engine/scene/scene_worker.h"

#include <system_error>
#include <utility>

namespace peel {

struct SceneWorker::Job::State {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable finished;
    bool taken = false; // someone runs it (the worker, or wait() without one)
    bool done = false;

    // Runs the work unless someone else has taken it.
    void runIfFree() {
        {
            std::lock_guard lock(mutex);
            if (taken) return;
            taken = true;
        }
        work();
        // What the work captured is freed before `done` is set, so wait() returns only after those
        // captures are gone.
        work = nullptr;
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }
};

void SceneWorker::Job::wait() {
    if (!state_) return;
    state_->runIfFree(); // where the worker has not taken it yet, here and now
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [&] { return state_->done; });
}

void SceneWorker::Job::cancel() {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    if (!state_->taken) {
        state_->taken = true;
        state_->done = true;
        state_->work = nullptr;
        return;
    }
    state_->finished.wait(lock, [&] { return state_->done; });
}

SceneWorker::~SceneWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& job : queue_)
        job->runIfFree();
}

void SceneWorker::start() {
    started_ = true;
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        // No thread: every job runs when it is waited for.
    }
}

SceneWorker::Job SceneWorker::post(std::function<void()> work) {
    Job job;
    job.state_ = std::make_shared<Job::State>();
    job.state_->work = std::move(work);
    std::lock_guard lock(mutex_);
    if (!started_) start();
    if (thread_.joinable()) {
        queue_.push_back(job.state_);
        wake_.notify_one();
    }
    return job;
}

void SceneWorker::loop() {
    for (;;) {
        std::shared_ptr<Job::State> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping alone does not end the loop: with three jobs still queued the thread runs
            // all three and then returns.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job->runIfFree();
    }
}

} // namespace peel
