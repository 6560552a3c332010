// A tool's hold on the frame: held frames take events in and draw while the
// game stands still; one frame or one fixed step can be let through; a probe
// sees every phase of the frame in order.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/harness.h"

namespace peel {
namespace {

using Trace = std::vector<std::string>;

// take() hands over the lines and leaves the journal empty, so each expectation covers only what
// was written since the previous take.
struct Journal {
    Trace lines;
    Trace take() { return std::exchange(lines, {}); }
};

struct Traced : Component {
    Journal* journal = nullptr;
    void fixedUpdate() override { journal->lines.push_back("fixed hook"); }
    void update() override { journal->lines.push_back("update hook"); }
};

// beginFrame and beginHeldFrame write different lines, which is how a trace tells a full frame
// from a held one.
struct TracedStage : Stage {
    explicit TracedStage(Journal& j) : journal(j) {}
    Journal& journal;
    void beginFrame(Engine&) override { journal.lines.push_back("begin"); }
    void beginHeldFrame(Engine&) override { journal.lines.push_back("begin held"); }
    void fixedStep(Engine&, float dt) override { journal.lines.push_back("physics"); }
    void render(Engine&) override { journal.lines.push_back("render"); }
    void endFrame(Engine&) override { journal.lines.push_back("end"); }
};

struct PhaseProbe : FrameProbe {
    Trace phases;
    void frameStarted() override { phases.push_back("["); }
    void phaseEnded(FramePhase p) override { phases.push_back(framePhaseName(p)); }
    void frameEnded() override { phases.push_back("]"); }
};

class HeldFrameTest : public ::testing::Test {
protected:
    HeldFrameTest() {
        h.engine().addStage(std::make_unique<TracedStage>(journal));
        h.engine().setHeadless(false); // the traced stage draws nothing, but its render is called
        h.scene().createObject("a").addComponent<Traced>().journal = &journal;
        // One ordinary frame runs first and its lines are dropped, so each test begins from a
        // running game with an empty journal.
        h.step();
        journal.take();
    }
    // Declared before the harness so that it is destroyed after it: the stage and the component
    // inside the engine keep pointing at this journal.
    Journal journal;
    test::Harness h{0.02f};
};

TEST_F(HeldFrameTest, AHeldGameStandsStillButTakesEventsAndDraws) {
    // A copy, not a reference, so the clock values from before the hold stay available for
    // comparison.
    Time before = h.time();
    h.engine().setHeld(true);
    h.step(3);
    // Each held frame leaves two lines. There is no "end", because a held frame does not reach
    // endFrame.
    EXPECT_EQ(journal.take(),
              (Trace{"begin held", "render", "begin held", "render", "begin held", "render"}));
    EXPECT_EQ(h.time().frameCount, before.frameCount);
    EXPECT_EQ(h.time().time, before.time);
    EXPECT_EQ(h.time().fixedTime, before.fixedTime);

    h.engine().setHeld(false);
    h.step();
    EXPECT_EQ(journal.take(), (Trace{"begin", "fixed hook", "physics", "update hook", "render", "end"}));
    EXPECT_EQ(h.time().frameCount, before.frameCount + 1);
}

TEST_F(HeldFrameTest, OneFrameOrOneFixedStepIsLetThrough) {
    h.engine().setHeld(true);
    // The request is used up by one frame: the first of the two steps runs in full, the second is
    // held again.
    h.engine().stepOneFrame();
    h.step(2);
    EXPECT_EQ(journal.take(), (Trace{"begin", "fixed hook", "physics", "update hook", "render", "end",
                                     "begin held", "render"}));

    float fixedTime = h.time().fixedTime;
    // destroy() only marks the object. It goes when the single fixed step finishes, although no
    // full frame runs.
    GameObject& doomed = h.scene().createObject("doomed");
    h.scene().destroy(doomed);
    h.time().timeScale = 0; // a frozen game still takes the step it is given
    h.engine().stepOneFixedStep();
    h.step(2);
    // The fixed step runs inside a held frame, so its hook and physics appear, but no update hook.
    EXPECT_EQ(journal.take(),
              (Trace{"begin held", "fixed hook", "physics", "render", "begin held", "render"}));
    EXPECT_FLOAT_EQ(h.time().fixedTime, fixedTime + 0.02f);
    EXPECT_GE(h.time().time, h.time().fixedTime);
    EXPECT_EQ(h.scene().find("doomed"), nullptr) << "what the step destroyed is gone at its end";
}

TEST_F(HeldFrameTest, AProbeSeesThePhasesInOrder) {
    PhaseProbe probe;
    h.engine().setFrameProbe(&probe);
    h.step();
    // "fixed steps" is reported twice because physics interrupts it: once for the part before
    // physics and once for the part after.
    EXPECT_EQ(probe.phases, (Trace{"[", "input", "fixed steps", "physics", "fixed steps", "update", "late",
                                   "render", "end", "]"}));
    probe.phases.clear();
    h.engine().setHeld(true);
    h.step();
    EXPECT_EQ(probe.phases, (Trace{"[", "input", "render", "]"}));
    // The probe is a local and the engine outlives it, so it is detached before the test returns.
    // The four entries counted below are those of the held frame.
    h.engine().setFrameProbe(nullptr);
    h.engine().setHeld(false);
    h.step();
    EXPECT_EQ(probe.phases.size(), 4u) << "a detached probe hears nothing";
}

} // namespace
} // namespace peel
