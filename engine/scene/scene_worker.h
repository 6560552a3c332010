#pragma once
// One thread that reads scene files ahead of their loads and frees what a
// load used, in the order the work was given. One long-lived thread (rather
// than one per read) keeps the memory it works with in one place, so that a
// session of many level changes does not grow.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace peel {

class SceneWorker {
public:
    // Work given to the worker; wait() returns once it has run. Where no
    // thread could be started (the browser build has none) the work runs in
    // wait() instead, on the caller's thread.
    class Job {
    public:
        Job() = default;
        void wait();
        // Work not yet begun is dropped; work running is waited for.
        void cancel();

    private:
        friend class SceneWorker;
        struct State;
        std::shared_ptr<State> state_;
    };

    SceneWorker() = default;
    ~SceneWorker(); // runs the work still queued, then stops
    SceneWorker(const SceneWorker&) = delete;
    SceneWorker& operator=(const SceneWorker&) = delete;

    Job post(std::function<void()> work);

private:
    void loop();
    void start();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job::State>> queue_;
    std::thread thread_;
    bool started_ = false; // a start was tried
    bool stopping_ = false;
};

} // namespace peel
