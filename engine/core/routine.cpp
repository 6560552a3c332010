#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace peel {
namespace {
RoutineScheduler* g_active = nullptr;
// Routines started outside any engine read this clock, which never moves.
const Time& fallbackClock() {
    static Time fallback;
    return fallback;
}
} // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler* RoutineScheduler::active() { return g_active; }

static const Time& activeClock() {
    auto* s = RoutineScheduler::active();
    return s ? s->clock() : fallbackClock();
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = {};
    wait.kind = RoutineWait::Kind::NextFrame;
    wait.afterFrame = activeClock().frameCount;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFixedStep) {
    wait = {};
    wait.kind = RoutineWait::Kind::FixedStep;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    const Time& t = activeClock();
    wait = {};
    wait.kind = RoutineWait::Kind::ScaledUntil;
    wait.afterFrame = t.frameCount;
    wait.until = t.time + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    const Time& t = activeClock();
    wait = {};
    wait.kind = RoutineWait::Kind::RealUntil;
    wait.afterFrame = t.frameCount;
    wait.until = t.unscaledTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    wait.condition = std::move(w.condition);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine child) {
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    RoutineScheduler* s = RoutineScheduler::active();
    if (!s || !s->running_) return {};
    RoutineId childId = s->start(s->running_->owner, std::move(child));
    wait.condition = [s, childId] { return !s->running(childId); };
    return {};
}

RoutineScheduler::RoutineScheduler() { time_ = &fallbackClock(); }

RoutineScheduler::~RoutineScheduler() { stopEverything(); }

RoutineId RoutineScheduler::start(ObjectId owner, Routine routine) {
    if (!routine) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->handle = routine.release();
    Entry* raw = e.get();
    entries_.push_back(std::move(e));
    // A routine runs at once up to its first wait.
    resume(*raw);
    RoutineId id = raw->id;
    if (depth_ == 0) sweep();
    return id;
}

void RoutineScheduler::resume(Entry& e) {
    if (e.cancelled || e.handle.done()) return;
    RoutineScheduler* previousActive = g_active;
    Entry* previous = running_;
    g_active = this;
    running_ = &e;
    ++depth_;
    e.handle.resume();
    --depth_;
    running_ = previous;
    g_active = previousActive;
    auto& promise = e.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            logError(cat("Exception in routine: ", ex.what()));
        } catch (...) {
            logError("Exception in routine");
        }
        promise.error = nullptr;
        e.cancelled = true;
    }
    if (e.handle.done()) e.cancelled = true;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->cancelled = true;
    if (depth_ == 0) sweep();
}

void RoutineScheduler::stopAll(ObjectId owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->cancelled = true;
    if (depth_ == 0) sweep();
}

void RoutineScheduler::stopEverything() {
    for (auto& e : entries_) e->cancelled = true;
    if (depth_ == 0) sweep();
}

bool RoutineScheduler::running(RoutineId id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->cancelled;
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_) n += !e->cancelled;
    return n;
}

bool RoutineScheduler::ready(const Entry& e, bool fixedPhase) const {
    const RoutineWait& w = e.handle.promise().wait;
    using K = RoutineWait::Kind;
    if (fixedPhase) return w.kind == K::FixedStep;
    switch (w.kind) {
    case K::Start: return true;
    case K::FixedStep: return false;
    case K::NextFrame: return time_->frameCount > w.afterFrame;
    case K::ScaledUntil: return time_->frameCount > w.afterFrame && time_->time >= w.until;
    case K::RealUntil: return time_->frameCount > w.afterFrame && time_->unscaledTime >= w.until;
    case K::Condition: return w.condition && w.condition();
    }
    return false;
}

void RoutineScheduler::resumeFixedStep() {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (!e.cancelled && ready(e, true)) resume(e);
    }
    --depth_;
    sweep();
}

void RoutineScheduler::resumeFrame() {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (!e.cancelled && ready(e, false)) resume(e);
    }
    --depth_;
    sweep();
}

void RoutineScheduler::sweep() {
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->cancelled; });
    std::vector<std::unique_ptr<Entry>> dead;
    dead.insert(dead.end(), std::make_move_iterator(it), std::make_move_iterator(entries_.end()));
    entries_.erase(it, entries_.end());
    for (auto& e : dead) e->handle.destroy();
}

} // namespace peel
