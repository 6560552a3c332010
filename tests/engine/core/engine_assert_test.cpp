#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/hook_list.h"
#include "engine/core/object.h"
#include "support/harness.h"

namespace peel {
namespace {

struct Plain : Object {};

// Runs one frame of its own engine from inside its first update.
class Restepper : public Component {
public:
    bool stepped = false;
    void update() override {
        if (stepped) return;
        stepped = true;
        engine().step(1.0f / 60.0f);
    }
};

// Each of the engine's invariants, broken from outside its interfaces the
// one way a test can: a debug build stops with the invariant's message.
TEST(EngineAssert, ABrokenInvariantStopsADebugBuildWithItsMessage) {
#ifdef NDEBUG
    GTEST_SKIP() << "a release build compiles the checks out; the sanitizer build is the debug one";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"an id taken out of the handle table twice",
         [] {
             ObjectId id;
             {
                 Plain p;
                 id = p.id();
             }
             ObjectTable::remove(id);
         },
         "an id left the handle table that is not the live one of its slot"},
        {"a component leaving a hook list it is not in",
         [] {
             HookList joined, other;
             int32_t slot = -1;
             joined.add(nullptr, slot);
             other.remove(slot);
         },
         "a component left a hook list through a slot that is not its own"},
        {"a frame stepped from inside a frame",
         [] {
             test::Harness h;
             h.scene().createObject("Restepper").addComponent<Restepper>();
             h.step();
         },
         "a phase of the frame ended out of the loop's order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.breakIt(), c.message);
    }
#endif
}

// Frames of every shape keep the phases in order: plain, frozen time,
// several fixed steps in one frame, held and stepped by a tool. What checks
// it is the debug build's phase check, which would stop the run.
TEST(EngineAssert, EveryShapeOfFrameKeepsThePhasesInOrder) {
    test::Harness h;
    h.scene().createObject("Object");
    h.step();
    h.time().timeScale = 0;
    h.step();
    h.time().timeScale = 1;
    h.engine().step(0.1f);
    h.engine().setHeld(true);
    h.step();
    h.engine().stepOneFixedStep();
    h.step();
    h.engine().stepOneFrame();
    h.step();
    h.engine().setHeld(false);
    h.step();
    EXPECT_FALSE(h.engine().held());
}

} // namespace
} // namespace peel
