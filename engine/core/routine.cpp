/*
 * Runs coroutines cooperatively: a co_await records in the promise what the routine waits for, and
 * the loop's frame and fixed-step passes resume the entries whose wait is over. While a routine
 * runs, g_active and running_ name its scheduler and entry, which is how a wait finds its clock
 * and a child routine its parent. Stopping or finishing only marks an entry cancelled. Its frame
 * is destroyed later by sweep, which start and the stop calls leave alone while depth_ shows a
 * routine or pass under way.
 */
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

RoutineBase& RoutineBase::operator=(RoutineBase&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        promise_ = other.promise_;
        other.handle_ = {};
        other.promise_ = nullptr;
    }
    return *this;
}

RoutineBase::~RoutineBase() {
    if (handle_) handle_.destroy();
}

RoutineScheduler* RoutineScheduler::active() {
    return g_active;
}

static const Time& activeClock() {
    auto* s = RoutineScheduler::active();
    return s ? s->clock() : fallbackClock();
}

// A wait begun in frame 10 stores 10 and ready asks for a later count, so the routine resumes in
// frame 11 at the earliest, even if this frame's pass is still to come.
std::suspend_always RoutinePromise::await_transform(NextFrame) {
    wait = {};
    wait.kind = RoutineWait::Kind::NextFrame;
    wait.afterFrame = activeClock().frameCount;
    return {};
}

std::suspend_always RoutinePromise::await_transform(NextFixedStep) {
    wait = {};
    wait.kind = RoutineWait::Kind::FixedStep;
    return {};
}

// Both the frame and the time must have passed: at time 2.0 a wait of 0.5 ends at 2.5, and a wait
// of 0 still lasts until a later frame.
std::suspend_always RoutinePromise::await_transform(WaitSeconds w) {
    const Time& t = activeClock();
    wait = {};
    wait.kind = RoutineWait::Kind::ScaledUntil;
    wait.afterFrame = t.frameCount;
    wait.until = t.time + w.seconds;
    return {};
}

std::suspend_always RoutinePromise::await_transform(WaitRealSeconds w) {
    const Time& t = activeClock();
    wait = {};
    wait.kind = RoutineWait::Kind::RealUntil;
    wait.afterFrame = t.frameCount;
    wait.until = t.unscaledTime + w.seconds;
    return {};
}

std::suspend_always RoutinePromise::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = RoutineWait::Kind::Condition;
    wait.condition = std::move(w.condition);
    return {};
}

RoutineScheduler::RoutineScheduler() {
    time_ = &fallbackClock();
}

RoutineScheduler::~RoutineScheduler() {
    stopEverything();
}

// Takes the frame over and empties the routine, whose destructor would otherwise destroy it too.
// Entries are held by pointer, so the returned reference stays good when nested starts grow the
// vector.
RoutineScheduler::Entry& RoutineScheduler::add(ObjectId owner, RoutineBase&& routine) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->handle = routine.handle_;
    e->promise = routine.promise_;
    routine.handle_ = {};
    routine.promise_ = nullptr;
    e->promise->self->id = e->id; // known from the first run on
    entries_.push_back(std::move(e));
    return *entries_.back();
}

RoutineId RoutineScheduler::start(ObjectId owner, RoutineBase&& routine) {
    if (!routine) return 0;
    Entry& e = add(owner, std::move(routine));
    // A routine runs at once up to its first wait.
    resume(e);
    // Read before the sweep, which frees the entry if the routine already finished in its first
    // run.
    RoutineId id = e.id;
    if (depth_ == 0) sweep();
    return id;
}

bool RoutineScheduler::startChild(RoutineBase&& child, bool needsValue) {
    Entry* parent = running_;
    if (!parent || parent->cancelled || !child) return false;
    Entry& e = add(parent->owner, std::move(child));
    e.awaitedBy = parent->id;
    e.valueAwaited = needsValue;
    // Both links are set before the child runs, so that an exception or a stop during its first
    // run finds the parent.
    parent->awaiting = e.id;
    resume(e);
    return true;
}

RoutineScheduler::Entry* RoutineScheduler::find(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) return e.get();
    return nullptr;
}

// Passes the stop down to an awaited child, and up to a parent only if it needs the value. The
// flag is set before either call, which ends the recursion when parent and child reach each other.
void RoutineScheduler::cancel(Entry& e) {
    if (e.cancelled) return;
    e.cancelled = true;
    e.promise->self->stopped = true;
    if (e.awaiting)
        if (Entry* child = find(e.awaiting)) cancel(*child);
    if (e.awaitedBy && e.valueAwaited)
        if (Entry* parent = find(e.awaitedBy)) cancel(*parent);
}

void RoutineScheduler::resume(Entry& e) {
    if (e.cancelled || e.handle.done()) return;
    // Saved and restored because resumes nest: a parent starting a child is current again once the
    // child suspends or ends.
    RoutineScheduler* previousActive = g_active;
    Entry* previous = running_;
    g_active = this;
    running_ = &e;
    ++depth_;
    e.handle.resume();
    --depth_;
    running_ = previous;
    g_active = previousActive;
    if (e.promise->error) {
        // An awaited routine's exception goes on to the routine awaiting it,
        // which rethrows it where it awaits.
        Entry* parent = e.awaitedBy ? find(e.awaitedBy) : nullptr;
        // With a live parent nothing is logged here, as the child's result carries the exception
        // to it.
        if (!parent || parent->cancelled) logException("routine", e.promise->error);
        e.promise->error = nullptr;
        e.cancelled = true;
    }
    // Marked directly, not through cancel, so a routine that ends normally neither reads as
    // stopped nor takes its parent with it.
    if (e.handle.done()) e.cancelled = true;
}

void RoutineScheduler::stop(RoutineId id) {
    if (Entry* e = find(id)) cancel(*e);
    if (depth_ == 0) sweep();
}

void RoutineScheduler::stopAll(ObjectId owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->owner == owner) cancel(*entries_[i]);
    if (depth_ == 0) sweep();
}

void RoutineScheduler::stopEverything() {
    for (auto& e : entries_)
        cancel(*e);
    if (depth_ == 0) sweep();
}

bool RoutineScheduler::running(RoutineId id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->cancelled;
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        n += !e->cancelled;
    return n;
}

// With the clock at 10 and a wait until 12.5, going back 10 makes it 2.5, so 2.5 seconds remain.
// Real-time waits are untouched.
void RoutineScheduler::shiftScaledClock(double seconds) {
    for (auto& e : entries_)
        if (!e->cancelled && e->promise && e->promise->wait.kind == RoutineWait::Kind::ScaledUntil)
            e->promise->wait.until -= seconds;
}

bool RoutineScheduler::ready(const Entry& e, bool fixedPhase) const {
    const RoutineWait& w = e.promise->wait;
    using K = RoutineWait::Kind;
    if (fixedPhase) return w.kind == K::FixedStep;
    switch (w.kind) {
    case K::Start:
        return true;
    case K::FixedStep:
        return false;
    case K::NextFrame:
        return time_->frameCount > w.afterFrame;
    case K::ScaledUntil:
        return time_->frameCount > w.afterFrame && time_->time >= w.until;
    case K::RealUntil:
        return time_->frameCount > w.afterFrame && time_->unscaledTime >= w.until;
    case K::Condition:
        // An empty condition is never ready, so such a wait ends only by being stopped.
        return w.condition && w.condition();
    }
    return false;
}

void RoutineScheduler::resumeFixedStep() {
    ++depth_;
    // The count is taken first, so routines started during the pass are not visited in it. The
    // raised depth_ keeps nested stops from sweeping entries out from under the index.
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
    // Runs whatever depth_ is, so this pass must be called from outside any routine.
    sweep();
}

void RoutineScheduler::sweep() {
    // Stable, so the surviving routines keep resuming in the order they were started.
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->cancelled; });
    // Dead entries leave entries_ before their frames are destroyed: destructors of a frame's
    // locals may call back into the scheduler and must find the list whole.
    std::vector<std::unique_ptr<Entry>> dead;
    dead.insert(dead.end(), std::make_move_iterator(it), std::make_move_iterator(entries_.end()));
    entries_.erase(it, entries_.end());
    for (auto& e : dead)
        e->handle.destroy();
}

} // namespace peel
