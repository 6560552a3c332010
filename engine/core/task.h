#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace peel {

// What awaiting a task that can never finish throws: its producer (a
// routine that was stopped, a promise dropped unkept) went away first.
class TaskAbandoned : public std::runtime_error {
public:
    TaskAbandoned() : std::runtime_error("the task ended without a result") {}
};

namespace detail {
template <class T> struct TaskState {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    bool abandoned = false;
    std::vector<std::function<void()>> continuations;

    void finish() {
        done = true;
        auto list = std::move(continuations);
        continuations.clear();
        for (auto& c : list)
            c();
    }
};
} // namespace detail

template <class T> class Promise;

// A result that arrives later: from a routine that returns a value, from work
// on the thread pool, or from code that keeps a Promise. Main thread only.
//   Task<int> t = pool.run([] { return scan(); });
//   t.then([](int n) { ... });      // when it is done, unless it failed
//   int n = co_await t;             // inside a routine; rethrows a failure
template <class T> class Task {
public:
    Task() = default;

    bool valid() const { return bool(state_); }
    // Finished: with a result, a failure, or abandoned.
    bool done() const { return state_ && state_->done; }
    bool failed() const { return state_ && state_->error; }
    bool abandoned() const { return state_ && state_->abandoned; }

    // The result once done (rethrows the failure).
    template <class U = T> std::enable_if_t<!std::is_void_v<U>, U&> get() const {
        if (state_->error) std::rethrow_exception(state_->error);
        return *state_->result;
    }
    template <class U = T> std::enable_if_t<std::is_void_v<U>> get() const {
        if (state_->error) std::rethrow_exception(state_->error);
    }

    // Runs fn with the result when the task succeeds (at once when it already has).
    template <class F> const Task& then(F fn) const {
        auto call = [s = state_, fn = std::move(fn)]() mutable {
            if (s->error) return;
            if constexpr (std::is_void_v<T>)
                fn();
            else
                fn(*s->result);
        };
        if (state_->done)
            call();
        else
            state_->continuations.push_back(std::move(call));
        return *this;
    }

    // Runs fn when the task finishes in any way.
    void onFinished(std::function<void()> fn) const {
        if (state_->done)
            fn();
        else
            state_->continuations.push_back(std::move(fn));
    }

private:
    friend class Promise<T>;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TaskState<T>> state_;
};

// Completes a Task by hand, once. Dropping a promise that was never kept
// abandons its task, so nobody waits for it forever.
template <class T> class Promise {
public:
    Promise() : state_(std::make_shared<detail::TaskState<T>>()) {}
    Promise(Promise&&) noexcept = default;
    Promise& operator=(Promise&& other) noexcept {
        if (this != &other) {
            abandon();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;
    ~Promise() { abandon(); }

    Task<T> task() const { return Task<T>(state_); }
    bool done() const { return state_ && state_->done; }

    template <class U = T> std::enable_if_t<!std::is_void_v<U>, bool> complete(U value) {
        if (!open()) return false;
        state_->result.emplace(std::move(value));
        state_->finish();
        return true;
    }
    template <class U = T> std::enable_if_t<std::is_void_v<U>, bool> complete() {
        if (!open()) return false;
        state_->result.emplace();
        state_->finish();
        return true;
    }
    // A second completion or failure is refused: the first one stands.
    bool fail(std::exception_ptr error) {
        if (!open()) return false;
        state_->error = std::move(error);
        state_->finish();
        return true;
    }

private:
    bool open() const { return state_ && !state_->done; }
    void abandon() {
        if (!open()) return;
        state_->abandoned = true;
        fail(std::make_exception_ptr(TaskAbandoned()));
    }
    std::shared_ptr<detail::TaskState<T>> state_;
};

} // namespace peel
