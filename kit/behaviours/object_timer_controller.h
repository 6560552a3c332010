#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kit/foundations/base_event.h"

namespace peel {

// Runs a sequence of timed sections, one after the other, and fires each
// section's event when it ends; after the last it resets. Idle is Timer 0 and
// CurrentSection 0. A sequence stopped from outside (its object deactivated)
// keeps where it was, and only ResetTimer makes it startable again.
class ObjectTimerController : public Component {
public:
    struct SequenceSection {
        std::string name;
        float Time = 1;
        BaseEvent<> OnTimeElapsed;
    };

    bool PlayOnAwake = false;
    BaseEvent<> OnReset;
    std::vector<SequenceSection> Sequence;

    float Timer() const { return timer; }
    int CurrentSection() const { return currentSection; }
    // The share of the current section still to run: 1 as it starts, 0 at its end.
    float NormalizedTime() const;

    // Starts the sequence when idle; a running sequence is not restarted.
    void StartTimer();
    // Stops the sequence and returns to idle, then announces it.
    void ResetTimer();

    void awake() override;

private:
    PEEL_REFLECT_PRIVATE(ObjectTimerController);
    Routine countdown();
    // Enters sections from currentSection on until one has time to run; false
    // when the routine must end (the sequence is over, or it was stopped by a
    // section's listener).
    bool enterSection(const RoutineSelf& self);

    float timer = 0;
    int currentSection = 0;
};

} // namespace peel
