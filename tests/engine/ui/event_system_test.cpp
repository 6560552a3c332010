/*
 * Sends pointer input through the UI and compares which handlers ran, and in what order, with an
 * expected trace. Handlers append entries such as "ok.down" to one shared list, and take() returns
 * and empties it, so an expectation covers what happened since the last take. Input comes in two
 * ways: events injected into the stage are routed when the harness steps a frame, while calls such
 * as click() and pointerDown() on the event system act at once. Positions refer to a screen of
 * 1000 x 2000, so an anchor of 0.5 lies at x 500 or y 1000. The last test reads the draw list
 * instead of the trace.
 */
#include <gtest/gtest.h>

#include "engine/reflect/type_builder.h"
#include "ui_test_util.h"

namespace peel {
namespace {

// Global so that components and captured lambdas can all write to it. It outlives a single test,
// which is why SetUp clears it.
std::vector<std::string> g_trace;

// Records the pointer events its object receives.
struct Tracer : Component, PointerHandler {
    // Enter and exit are turned down, so pointer movement over the object does not add entries to
    // the press and click traces.
    bool wantsPointerEvent(PointerEventType t) const override {
        return t == PointerEventType::PointerDown || t == PointerEventType::PointerUp ||
               t == PointerEventType::PointerClick;
    }
    void onPointerEvent(PointerEventType t, const PointerEventData& d) override {
        // Indexed by the enum's value, so the names must stay in the order in which
        // PointerEventType declares its events.
        const char* names[] = {"enter", "exit", "down", "up", "click"};
        g_trace.push_back(gameObject().name() + "." + names[int(t)]);
    }
};

// Refuses everything but the press, so a click on its object makes it fail exactly once.
struct Thrower : Component, PointerHandler {
    bool wantsPointerEvent(PointerEventType t) const override { return t == PointerEventType::PointerDown; }
    void onPointerEvent(PointerEventType, const PointerEventData&) override {
        throw std::runtime_error("boom");
    }
};

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
    std::vector<std::string> take() {
        auto t = g_trace;
        g_trace.clear();
        return t;
    }
    // A receiver with pointer-down and pointer-up entries (in that order) and a button.
    Button& pressable(const char* name, Component& parent, Vec2 min, Vec2 max) {
        // With a size of zero the rect is just the area between its anchors: {0, 0} to {0.5, 0.5}
        // covers (0,0)-(500,1000).
        Image& img = f.element(name, parent, min, max, {0, 0});
        auto& receiver = img.gameObject().addComponent<PointerEventReceiver>();
        // Copied into a string that the lambdas capture by value, since they run long after this
        // call has returned.
        std::string n = name;
        receiver.addEntry(PointerEventType::PointerDown, [n] { g_trace.push_back(n + ".down"); });
        receiver.addEntry(PointerEventType::PointerUp, [n] { g_trace.push_back(n + ".up"); });
        Button& b = img.gameObject().addComponent<Button>();
        b.onClick.addListener([n] { g_trace.push_back(n + ".click"); });
        return b;
    }
    // Only queues the event. Nothing reaches a handler before the next h.step().
    void touch(int finger, TouchPhase phase, Vec2 p) {
        f.stage().inject(InputEvent::touch(finger, phase, p));
    }
    using Trace = std::vector<std::string>;
    test::UiFixture f;
};

TEST_F(EventSystemTest, PressAndReleaseGiveDownUpThenClickInOrder) {
    Canvas& canvas = f.canvas();
    pressable("ok", canvas, {0, 0}, {0.5f, 0.5f}); // (0,0)-(500,1000)
    touch(0, TouchPhase::Began, {100, 100});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"ok.down"}));
    touch(0, TouchPhase::Moved, {200, 300});
    f.h.step();
    EXPECT_EQ(take(), Trace{});
    // The finger lifts at another point than it pressed, but still inside "ok", and that is enough
    // for a click.
    touch(0, TouchPhase::Ended, {200, 300});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"ok.up", "ok.click"}));
}

TEST_F(EventSystemTest, AReleaseAwayFromThePressGivesUpButNoClick) {
    Canvas& canvas = f.canvas();
    pressable("a", canvas, {0, 0}, {0.5f, 0.5f});
    pressable("b", canvas, {0.5f, 0.5f}, {1, 1});
    f.stage().inject(InputEvent::mouseMoveTo({100, 100}));
    f.stage().inject(InputEvent::mouseButton(0, true));
    f.h.step();
    // (900,1900) lies in "b", which covers (500,1000)-(1000,2000). Neither element gets both press
    // and release under the pointer, so neither is clicked.
    f.stage().inject(InputEvent::mouseMoveTo({900, 1900}));
    f.stage().inject(InputEvent::mouseButton(0, false));
    f.h.step();
    // The element that took the press hears the release; nobody clicks.
    EXPECT_EQ(take(), (Trace{"a.down", "a.up"}));
    // Cancelled touches never click either.
    touch(3, TouchPhase::Began, {100, 100});
    f.h.step();
    touch(3, TouchPhase::Canceled, {100, 100});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"a.down", "a.up"}));
}

TEST_F(EventSystemTest, ThePointerGoesToTheTopmostGraphic) {
    Canvas& low = f.canvas("low");
    pressable("under", low, {0, 0}, {1, 1});
    Button& over = pressable("over", low, {0, 0}, {0.5f, 1}); // a later sibling draws on top
    f.events->click({100, 100});
    EXPECT_EQ(take(), (Trace{"over.down", "over.up", "over.click"}));
    // "over" ends at x 500, so at x 900 the full-screen button beneath it is the topmost one.
    f.events->click({900, 100});
    EXPECT_EQ(take(), (Trace{"under.down", "under.up", "under.click"}));

    // A canvas with a higher sorting order lies over both, even if made later.
    Canvas& high = f.canvas("high");
    high.sortingOrder = 5;
    // Covers x 0 to 300 over the full height, which includes the click at x 100.
    Image& blocker = f.element("blocker", high, {0, 0}, {0.3f, 1}, {0, 0});
    f.events->click({100, 100});
    EXPECT_EQ(take(), Trace{}); // the plain image takes the pointer and does nothing with it
    // clickButton goes through the same hit test as a real pointer. A covered button reports false
    // and its onClick is not called.
    EXPECT_FALSE(f.events->clickButton(over));
    blocker.raycastTarget = false; // now it lets pointers through
    EXPECT_TRUE(f.events->clickButton(over));
    take();
    blocker.gameObject().setActive(false);
    high.sortingOrder = -1;
    blocker.gameObject().setActive(true);
    f.events->click({100, 100}); // under the others now
    EXPECT_EQ(take(), (Trace{"over.down", "over.up", "over.click"}));
}

TEST_F(EventSystemTest, EventsBubbleFromALabelToItsButton) {
    Canvas& canvas = f.canvas();
    Button& button = pressable("next", canvas, {0.25f, 0.25f}, {0.75f, 0.75f});
    Text& label = f.element<Text>("label", button, {0, 0}, {1, 1}, {0, 0});
    label.text = "Next";
    // The label fills the button, so the hit test returns the label's object. It has no pointer
    // handler of its own, and the event climbs to the parent that has one.
    ASSERT_EQ(f.events->raycast({500, 1000}), &label.gameObject());
    EXPECT_TRUE(f.events->clickButton(button));
    EXPECT_EQ(take(), (Trace{"next.down", "next.up", "next.click"}));
    EXPECT_EQ(button.clickCount(), 1u);
}

TEST_F(EventSystemTest, InactiveDisabledAndNonInteractableElementsDoNotClick) {
    Canvas& canvas = f.canvas();
    Button& button = pressable("b", canvas, {0, 0}, {1, 1});
    button.gameObject().setActive(false);
    // An inactive object is not hit at all: nothing from this attempt shows up in the trace taken
    // further down.
    EXPECT_FALSE(f.events->clickButton(button));
    button.gameObject().setActive(true);
    button.interactable = false;
    EXPECT_FALSE(f.events->clickButton(button));
    EXPECT_EQ(take(), (Trace{"b.down", "b.up"})); // the receiver still hears the pointer
    button.interactable = true;
    button.setEnabled(false);
    EXPECT_FALSE(f.events->clickButton(button));
    // The receiver may have heard this press as well; the entries are dropped so they cannot mix
    // with later ones.
    take();
    button.setEnabled(true);
    canvas.setEnabled(false);
    // Disabling the canvas takes its elements out of the hit test, although the button itself is
    // enabled and active.
    EXPECT_EQ(f.events->raycast({10, 10}), nullptr);
}

TEST_F(EventSystemTest, ComponentsOfOneObjectHearAnEventInComponentOrder) {
    Canvas& canvas = f.canvas();
    Image& img = f.element("x", canvas, {0, 0}, {1, 1}, {0, 0});
    img.gameObject().addComponent<Tracer>();
    auto& receiver = img.gameObject().addComponent<PointerEventReceiver>();
    // The up entry is added before the down entries on purpose: entries run when their event
    // comes, and only those for the same event keep the order in which they were added.
    receiver.addEntry(PointerEventType::PointerUp, [] { g_trace.push_back("receiver.up"); });
    receiver.addEntry(PointerEventType::PointerDown, [] { g_trace.push_back("receiver.down"); });
    receiver.addEntry(PointerEventType::PointerDown, [] { g_trace.push_back("receiver.down2"); });
    f.events->click({10, 10});
    // Tracer was added before the receiver, so it hears the press and the release first. The
    // receiver has no click entry, which leaves the click to Tracer.
    EXPECT_EQ(take(), (Trace{"x.down", "receiver.down", "receiver.down2", "x.up", "receiver.up", "x.click"}));
}

TEST_F(EventSystemTest, TwoFingersPressTwoElementsIndependently) {
    Canvas& canvas = f.canvas();
    pressable("left", canvas, {0, 0}, {0.5f, 1});
    pressable("right", canvas, {0.5f, 0}, {1, 1});
    // Both presses arrive in one frame. Each finger keeps its own pressed element, so lifting the
    // first clicks "left" and leaves "right" held.
    touch(0, TouchPhase::Began, {100, 100});
    touch(1, TouchPhase::Began, {900, 100});
    f.h.step();
    touch(0, TouchPhase::Ended, {100, 100});
    f.h.step();
    touch(1, TouchPhase::Ended, {900, 100});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"left.down", "right.down", "left.up", "left.click", "right.up", "right.click"}));
}

TEST_F(EventSystemTest, ATouchThatAlsoDrivesTheMouseIsRoutedOnce) {
    Canvas& canvas = f.canvas();
    pressable("b", canvas, {0, 0}, {1, 1});
    // Without this setting a touch would not become a mouse press, and the test would pass without
    // checking anything.
    ASSERT_TRUE(f.input->simulateMouseWithTouches());
    touch(0, TouchPhase::Began, {10, 10});
    f.h.step();
    // The simulated mouse button really is down. If it were routed as a second pointer, the trace
    // would hold another press.
    EXPECT_TRUE(f.input->getMouseButton(0));
    touch(0, TouchPhase::Ended, {10, 10});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"b.down", "b.up", "b.click"}));
}

TEST_F(EventSystemTest, AQueuedClickPressesInOneFrameAndReleasesInTheNext) {
    Canvas& canvas = f.canvas();
    pressable("b", canvas, {0, 0}, {1, 1});
    f.events->queueClick({10, 10});
    f.h.step();
    EXPECT_EQ(take(), (Trace{"b.down"}));
    f.h.step();
    EXPECT_EQ(take(), (Trace{"b.up", "b.click"}));
    EXPECT_FALSE(f.events->clickQueued());
}

TEST_F(EventSystemTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    Canvas& canvas = f.canvas();
    Image& img = f.element("x", canvas, {0, 0}, {1, 1}, {0, 0});
    // Added ahead of Tracer, so the exception is thrown before Tracer has heard the press. The
    // full trace below shows that delivery went on regardless.
    img.gameObject().addComponent<Thrower>();
    img.gameObject().addComponent<Tracer>();
    f.events->click({10, 10});
    EXPECT_EQ(take(), (Trace{"x.down", "x.up", "x.click"}));
    EXPECT_TRUE(f.h.log().contains(LogLevel::Error, "failed in pointer-down: boom"));
}

TEST_F(EventSystemTest, ButtonsAreTintedWhilePressed) {
    Canvas& canvas = f.canvas();
    Button& b = pressable("b", canvas, {0, 0}, {1, 1});
    Image& img = *b.gameObject().getComponent<Image>();
    // The same pointer id must be passed to pointerDown and pointerUp, as the release is matched
    // to the press through it.
    f.events->pointerDown(-200, {10, 10});
    f.h.step();
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(img.tint(), b.pressedColor);
    ASSERT_FALSE(f.ui->drawList().quads.empty());
    // The button's image is the one graphic on this canvas, so its quad comes first. The tint has
    // to reach the quad, not just the component.
    EXPECT_FLOAT_EQ(f.ui->drawList().quads[0].color.r, b.pressedColor.r);
    f.events->pointerUp(-200, {10, 10});
    f.h.step();
    EXPECT_EQ(img.tint(), b.normalColor);
}

TEST_F(EventSystemTest, TheMouseEntersAndLeavesElements) {
    Canvas& canvas = f.canvas();
    Image& img = f.element("hover", canvas, {0, 0}, {0.5f, 0.5f}, {0, 0});
    auto& receiver = img.gameObject().addComponent<PointerEventReceiver>();
    receiver.addEntry(PointerEventType::PointerEnter, [] { g_trace.push_back("enter"); });
    receiver.addEntry(PointerEventType::PointerExit, [] { g_trace.push_back("exit"); });
    // Starts outside the element, which covers (0,0)-(500,1000), so that the next move is an
    // entry. The move from x 100 to 120 stays inside and must not report another.
    f.stage().inject(InputEvent::mouseMoveTo({900, 1900}));
    f.h.step();
    f.stage().inject(InputEvent::mouseMoveTo({100, 100}));
    f.h.step();
    f.stage().inject(InputEvent::mouseMoveTo({120, 100}));
    f.h.step();
    EXPECT_EQ(take(), (Trace{"enter"}));
    f.stage().inject(InputEvent::mouseMoveTo({900, 100}));
    f.h.step();
    EXPECT_EQ(take(), (Trace{"exit"}));
}

// Moves its object's rect to the right when told to, in the frame's update.
struct Mover : Component {
    bool go = false;
    void update() override {
        if (!go) return;
        gameObject().getComponent<RectTransform>()->anchoredPosition.x += 600;
        // Cleared after one move, or the element would travel another 600 units in each following
        // frame.
        go = false;
    }
};

TEST_F(EventSystemTest, TheHoverFollowsWhatAFrameMovedOrHid) {
    Canvas& canvas = f.canvas();
    Image& img = f.element("hover", canvas, {0, 0}, {0, 0}, {400, 400}, {0, 0}, {0, 0});
    auto& receiver = img.gameObject().addComponent<PointerEventReceiver>();
    receiver.addEntry(PointerEventType::PointerEnter, [] { g_trace.push_back("enter"); });
    receiver.addEntry(PointerEventType::PointerExit, [] { g_trace.push_back("exit"); });
    Mover& mover = img.gameObject().addComponent<Mover>();
    f.stage().inject(InputEvent::mouseMoveTo({100, 100}));
    f.h.step(2);
    EXPECT_EQ(take(), (Trace{"enter"}));
    mover.go = true; // the frame's update moves it away from the still mouse
    // One frame moves the rect from x 0-400 to 600-1000 while the mouse rests at 100. The second
    // leaves time for the hover to notice; which of the two reports the exit is not fixed here.
    f.h.step(2);
    EXPECT_EQ(take(), (Trace{"exit"}));
    f.stage().inject(InputEvent::mouseMoveTo({700, 100}));
    f.h.step();
    EXPECT_EQ(take(), (Trace{"enter"}));
    img.gameObject().setActive(false); // hidden between frames: no longer under the mouse
    f.h.step();
    // Hiding the element sends it no exit, and showing it again sends a new enter. Handlers cannot
    // count on the two coming in pairs.
    EXPECT_EQ(take(), (Trace{}));
    img.gameObject().setActive(true);
    f.h.step(2);
    EXPECT_EQ(take(), (Trace{"enter"}));
    f.stage().inject(InputEvent::mouseMoveTo({100, 100}));
    f.h.step();
    EXPECT_EQ(take(), (Trace{"exit"}));
}

TEST_F(EventSystemTest, AHeldFrameShowsTheCanvasesAsTheyAreNow) {
    Canvas& canvas = f.canvas();
    Image& img = f.element("panel", canvas, {0, 0}, {1, 1}, {0, 0});
    // Held stops the game's own code but not the building of the draw list, so a change of colour
    // must appear after the next step.
    f.h.engine().setHeld(true);
    f.h.step();
    ASSERT_EQ(f.ui->drawList().quads.size(), 1u) << "drawn while nothing of the game runs";
    img.color = Color(0, 0, 1, 1);
    f.h.step();
    EXPECT_FLOAT_EQ(f.ui->drawList().quads[0].color.b, 1) << "an edit made while held shows";
}

} // namespace
} // namespace peel
