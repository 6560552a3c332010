/*
 * Counts down the sections of a sequence in one routine, firing each section's event as its time
 * runs out. StartTimer launches countdown, which lowers the timer once a frame and calls
 * enterSection to move on. The end of the sequence goes through ResetTimer like an outside reset
 * does, so both stop the routines, return to idle and fire OnReset. Since listeners may call back
 * into the timer, the routine checks whether it was stopped after each section event.
 */
#include "kit/behaviours/object_timer_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"

namespace peel {

float ObjectTimerController::NormalizedTime() const {
    if (currentSection < 0 || size_t(currentSection) >= Sequence.size()) return 0;
    float length = Sequence[size_t(currentSection)].Time;
    // The test also keeps a section of length 0 from dividing by zero.
    return length > 0 ? timer / length : 0;
}

void ObjectTimerController::awake() {
    if (PlayOnAwake) StartTimer();
}

void ObjectTimerController::StartTimer() {
    // Idle is recognised by these two values alone, so a run that has left them blocks a second
    // start.
    if (timer != 0 || currentSection != 0) return;
    startRoutine(countdown());
}

void ObjectTimerController::ResetTimer() {
    stopAllRoutines();
    // Both values are cleared before the event, so a listener of OnReset can call StartTimer and
    // pass its idle check.
    timer = 0;
    currentSection = 0;
    OnReset.Invoke();
}

bool ObjectTimerController::enterSection(const RoutineSelf& self) {
    // Sections without length are finished on the spot: for times 0, 0 and 2, two events fire in
    // one go and the timer is then set to 2.
    while (true) {
        if (currentSection < 0 || size_t(currentSection) >= Sequence.size()) {
            ResetTimer();
            return false;
        }
        timer = Sequence[size_t(currentSection)].Time;
        if (timer > 0) return true;
        Sequence[size_t(currentSection)].OnTimeElapsed.Invoke();
        // A listener that reset (or restarted) the timer ended this run.
        if (self.stopped()) return false;
        ++currentSection;
    }
}

Routine ObjectTimerController::countdown() {
    RoutineSelf self = co_await ThisRoutine{};
    currentSection = 0;
    if (!enterSection(self)) co_return;
    while (true) {
        co_await NextFrame{};
        if (size_t(currentSection) >= Sequence.size()) {
            // The list shrank under the running section.
            ResetTimer();
            co_return;
        }
        SequenceSection& section = Sequence[size_t(currentSection)];
        // Time left over is dropped, not carried on: with 0.2 left and a frame of 0.5 the timer
        // stops at 0, and the next section starts with its full length. The inner max keeps the
        // upper bound from falling below 0 if Time is negative, which std::clamp does not allow.
        timer = std::clamp(timer - engine().time().deltaTime, 0.0f, std::max(section.Time, 0.0f));
        if (timer > 0) continue;
        section.OnTimeElapsed.Invoke();
        if (self.stopped()) co_return;
        ++currentSection;
        if (!enterSection(self)) co_return;
    }
}

PEEL_REFLECT(ObjectTimerController::SequenceSection, "ObjectTimerController.SequenceSection") {
    type.doc("One timed section of a sequence.");
    using S = ObjectTimerController::SequenceSection;
    type.field("name", &S::name)
        .doc("A label for the designer.")
        .field("Time", &S::Time)
        .doc("Length of the section, seconds of scaled time.")
        .field("OnTimeElapsed", &S::OnTimeElapsed)
        .doc("Invoked when the section ends.");
}

PEEL_REFLECT(ObjectTimerController, "ObjectTimerController") {
    type.doc("Runs a sequence of timed sections, one after the other, and fires each section's event when it "
             "ends; after the last it resets.");
    using T = ObjectTimerController;
    type.base<Component>()
        .field("PlayOnAwake", &T::PlayOnAwake)
        .doc("Start the sequence in the creation hook.")
        .field("OnReset", &T::OnReset)
        .doc("Invoked whenever the timer is reset, including at the end of the sequence.")
        .field("Sequence", &T::Sequence)
        .doc("The sections, run in order.")
        .property("Timer", &T::Timer)
        .doc("Seconds left in the current section.")
        .property("CurrentSection", &T::CurrentSection)
        .doc("Index of the current section.")
        .property("NormalizedTime", &T::NormalizedTime)
        .doc("Fraction of the current section that has run, 0 to 1.")
        .operation("StartTimer", &T::StartTimer)
        .doc("Starts the sequence from its first section; does nothing while one runs.")
        .operation("ResetTimer", &T::ResetTimer)
        .doc("Stops the sequence and goes back to idle (fires OnReset).");
}

} // namespace peel
