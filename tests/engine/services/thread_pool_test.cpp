/*
 * Checks that work given to a ThreadPool runs away from the caller, while its result, its
 * continuations and any routine awaiting it come back on the main thread. The fixture installs the
 * services in a headless harness with two workers, so a step of the harness delivers finished
 * tasks; the plain tests build their own pool and call drain() by hand. Awaiter and Catcher await
 * a task inside a routine and keep what they saw in fields, which the test reads once the frames
 * have run. A task stays undone until such a delivery, so the tests look at it both before and
 * after one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/services/thread_pool.h"
#include "support/harness.h"

namespace peel {
namespace {

// The pool pointer has to be set before wait() is started, because the routine dereferences it
// straight away.
class Awaiter : public Component {
public:
    ThreadPool* pool = nullptr;
    std::thread::id resumedOn;
    uint64_t startFrame = 0, resumeFrame = 0;
    int result = 0;
    bool skippedTheWait = false;
    Routine wait(bool finishFirst) {
        startFrame = engine().time().frameCount;
        Task<int> task = pool->run([] { return 6 * 7; });
        if (finishFirst) pool->drain(); // done before it is awaited
        // Read before the await, since the task is done after it in either case. This is what
        // tells an await that had to suspend from one that did not.
        skippedTheWait = task.done();
        result = co_await task; // a task already done hands its value over at once
        resumedOn = std::this_thread::get_id();
        resumeFrame = engine().time().frameCount;
    }
};

class ThreadPoolTest : public ::testing::Test {
protected:
    ThreadPoolTest() {
        // The harness member is constructed before this body runs, so its engine exists here.
        // Headless makes the pool deliver deterministically, which the frame counts in these tests
        // rely on.
        installServices(h.engine(), ServiceOptions{.headless = true, .threads = 2});
        pool = h.engine().find<ThreadPool>();
    }
    test::Harness h;
    ThreadPool* pool = nullptr;
};

TEST_F(ThreadPoolTest, WorkRunsOffTheMainThreadAndItsContinuationOnIt) {
    ASSERT_NE(pool, nullptr);
    const auto main = std::this_thread::get_id();
    // Atomic because a worker writes it while the main thread goes on; the plain variables below
    // are written by the continuation, on the main thread.
    std::atomic<bool> workerWasOther{false};
    std::thread::id continuedOn;
    uint64_t continuedIn = 0;
    Task<int> task = pool->run([&] {
        workerWasOther = std::this_thread::get_id() != main;
        return 5;
    });
    int seen = 0;
    task.then([&](int v) {
        seen = v;
        continuedOn = std::this_thread::get_id();
        continuedIn = h.time().frameCount;
    });
    EXPECT_FALSE(task.done()); // never done inside the call that started it
    uint64_t started = h.time().frameCount;
    h.step();
    EXPECT_TRUE(task.done());
    EXPECT_TRUE(workerWasOther);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(continuedOn, main);
    EXPECT_EQ(continuedIn, started + 1); // headless: always the next frame
    // A continuation added after the fact runs at once.
    bool late = false;
    task.then([&](int) { late = true; });
    EXPECT_TRUE(late);
}

TEST_F(ThreadPoolTest, ARoutineAwaitsATaskAndResumesOnTheMainThread) {
    auto& a = h.scene().createObject("A").addComponent<Awaiter>();
    a.pool = pool;
    a.startRoutine(a.wait(false));
    // The routine ran inside startRoutine up to its co_await and is suspended there, so no result
    // has been stored yet.
    EXPECT_EQ(a.result, 0);
    h.step(2);
    EXPECT_EQ(a.result, 42);
    EXPECT_EQ(a.resumedOn, std::this_thread::get_id());
    EXPECT_FALSE(a.skippedTheWait);
    // Two frames were stepped, but the routine must have resumed in the first: started in frame n,
    // resumed in n + 1.
    EXPECT_EQ(a.resumeFrame, a.startFrame + 1);
}

TEST_F(ThreadPoolTest, ATaskAlreadyDoneIsTakenWithoutWaiting) {
    auto& a = h.scene().createObject("A").addComponent<Awaiter>();
    a.pool = pool;
    a.startRoutine(a.wait(true));
    // No frame is stepped in this test. The drain inside wait() finishes the task, so the whole
    // routine completes within startRoutine.
    EXPECT_TRUE(a.skippedTheWait);
    EXPECT_EQ(a.result, 42); // in the same frame, without yielding
}

TEST_F(ThreadPoolTest, AThrowingTaskIsLoggedAndSkipsItsContinuation) {
    bool continued = false;
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void and would not give a Task<int>.
    Task<int> task = pool->run([]() -> int { throw std::runtime_error("scan failed"); });
    task.then([&](int) { continued = true; });
    h.step();
    EXPECT_TRUE(task.done());
    EXPECT_TRUE(task.failed());
    EXPECT_FALSE(continued);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "scan failed"));
    EXPECT_THROW(task.get(), std::runtime_error);
}

TEST_F(ThreadPoolTest, DeterministicDeliveryKeepsTheStartingOrder) {
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        // Call 0 sleeps 1000 microseconds and call 19 sleeps 50, so the workers finish out of
        // order. The continuations can share the vector without a lock because they run on the
        // main thread.
        pool->run([i] {
                std::this_thread::sleep_for(
                    std::chrono::microseconds((20 - i) * 50)); // later ones finish first
                return i;
            })
            .then([&](int v) { order.push_back(v); });
    }
    h.step();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(pool->pending(), 0u);
}

TEST(ThreadPool, PostedCallsRunAtTheNextDrainAndDestructionWaitsForRunningWork) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool(1);
        std::thread other([&] { pool.post([&] { ++ran; }); });
        // Joining first makes sure the call is already queued, so a count of 0 means it is waiting
        // for a drain and not that it was never posted.
        other.join();
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(pool.drain(), 1u);
        EXPECT_EQ(ran, 1);
        // One worker needs about 6 ms for these three, so the pool is destroyed while work is
        // still running or queued.
        for (int i = 0; i < 3; ++i)
            pool.run([&] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    } // no crash, no hang
    SUCCEED();
}

// The browser build has no threads: the same tasks then run on the main
// thread, still never inside the call that started them.
TEST(ThreadPool, WithoutWorkersTheWorkRunsInTheNextDrainOnTheMainThread) {
    ThreadPool pool{ThreadPool::MainThreadOnly{}};
    EXPECT_EQ(pool.threadCount(), 0u);
    const auto main = std::this_thread::get_id();
    std::thread::id workedOn;
    std::vector<int> order;
    Task<int> first = pool.run([&] {
        workedOn = std::this_thread::get_id();
        return 1;
    });
    first.then([&](int v) {
        order.push_back(v);
        // Work started by a continuation waits for the drain after.
        pool.run([] { return 3; }).then([&](int w) { order.push_back(w); });
    });
    pool.run([] { return 2; }).then([&](int v) { order.push_back(v); });
    Task<int> failing = pool.run([]() -> int { throw std::runtime_error("no memory"); });
    EXPECT_FALSE(first.done());
    // The two successful tasks and the failing one, none of them delivered yet.
    EXPECT_EQ(pool.pending(), 3u);

    pool.drain();
    EXPECT_EQ(workedOn, main);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(failing.failed());
    // The task that returns 3 was started during the drain. Running it in that same drain would
    // let continuations that start more work keep a drain from ending.
    EXPECT_EQ(pool.pending(), 1u);
    pool.drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pool.pending(), 0u);
}

class Catcher : public Component {
public:
    ThreadPool* pool = nullptr;
    std::string caught;
    Routine scan() {
        try {
            // The exception leaves the lambda on a worker and comes out of co_await on the main
            // thread, so an ordinary try block around the await catches it.
            co_await pool->run([]() -> int { throw std::runtime_error("scan failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    }
};

TEST_F(ThreadPoolTest, AFailedTaskRethrowsInTheRoutineThatAwaitsIt) {
    auto& c = h.scene().createObject("C").addComponent<Catcher>();
    c.pool = pool;
    c.startRoutine(c.scan());
    h.step(2);
    EXPECT_EQ(c.caught, "scan failed");
}

TEST(ThreadPool, WorkThatIsNeverDeliveredAbandonsItsTask) {
    // Declared outside the block so that the handle outlives its pool.
    Task<int> dropped;
    {
        ThreadPool pool(1);
        pool.run([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        // Queued behind the sleeping call on the single worker. Whether or not it gets to run, no
        // drain follows to deliver its value.
        dropped = pool.run([] { return 1; });
    }
    // An abandoned task counts as done too, so done() alone does not promise a value: get() throws
    // here.
    EXPECT_TRUE(dropped.done());
    EXPECT_TRUE(dropped.abandoned());
    EXPECT_THROW(dropped.get(), TaskAbandoned);
}

// Work finishing a frame late changes a replayed run (a cut mesh lands a
// frame later): every run that can be replayed exactly waits for it, a
// windowed one at a fixed frame length (--dt) as much as a headless one.
TEST(ThreadPoolModes, EveryReplayableRunDeliversWorkInTheFrameAfterItStarted) {
    // Either headless or a fixed frame length is enough for deterministic delivery; with neither,
    // the pool is not deterministic.
    struct Case {
        bool headless, fixedFrames, deterministic;
    } cases[] = {{true, false, true}, {false, true, true}, {true, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        test::Harness h;
        installServices(h.engine(),
                        ServiceOptions{.headless = c.headless, .deterministicTasks = c.fixedFrames});
        EXPECT_EQ(h.engine().find<ThreadPool>()->deterministic(), c.deterministic)
            << "headless " << c.headless << ", fixed frames " << c.fixedFrames;
    }
}

} // namespace
} // namespace peel
