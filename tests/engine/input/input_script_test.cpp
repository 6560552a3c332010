/*
 * Covers the JSON input script from parsing through playback to recording. The first tests feed in
 * faulty scripts and check the messages, which name the file, the place in the document and the
 * problem. The others install a script into a harness engine, step it frame by frame and read the
 * resulting Input state. The longest one records a live session and replays the recording,
 * comparing a text snapshot of the input for each frame; the last sends a script built in code
 * through the writer and the parser.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "input_test_util.h"
#include "support/harness.h"

namespace peel {
namespace {

// Expects a refusal and returns the first message. If the script is accepted by mistake, the check
// fails here and the returned text is normally empty, so the caller's search fails as well. A
// gtest ASSERT cannot be used because the function returns a value.
std::string firstError(const std::string& text) {
    auto r = parseInputScript(text, "bad.json");
    EXPECT_FALSE(r.script.has_value()) << text;
    return r.errors.empty() ? std::string() : r.errors.front();
}

TEST(InputScript, BadScriptsAreRefusedWithFileWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message need only be contained in the first error, so many rows stop before the
    // variable tail. The place is a path of keys and array indices, with / for the whole document.
    // A missing field is reported at the path it would have had, as with the scroll event's delta.
    // Mouse0 is a KeyCode, yet a key event refuses it.
    const Case cases[] = {
        {R"({"events": [ {"frame": 1, "type": "key", "key": "Spce", "action": "down"} ]})",
         "bad.json: /events/0/key: not a keyboard key: \"Spce\""},
        {R"({"events": [ {"frame": 1, "type": "key", "key": "Mouse0", "action": "down"} ]})",
         "bad.json: /events/0/key: not a keyboard key"},
        {R"({"events": [ {"type": "key", "key": "A", "action": "down"} ]})",
         "bad.json: /events/0: an event needs exactly one of \"frame\""},
        {R"({"events": [ {"frame": 0, "type": "key", "key": "A", "action": "down"} ]})",
         "bad.json: /events/0/frame: expected a whole number of 1 or more, got 0"},
        {R"({"events": [ {"frame": 1, "time": 2, "type": "key", "key": "A", "action": "down"} ]})",
         "bad.json: /events/0: an event needs exactly one"},
        {R"({"events": [ {"frame": 1, "type": "key", "key": "A", "action": "hold"} ]})",
         "bad.json: /events/0/action: expected \"down\", \"up\" or \"press\""},
        {R"({"events": [ {"frame": 1, "type": "jump"} ]})",
         "bad.json: /events/0/type: expected \"key\", \"mouseButton\""},
        {R"({"events": [ {"frame": 1, "type": "mouseButton", "button": 9, "action": "down"} ]})",
         "bad.json: /events/0/button: expected a whole number from 0 to 6, got 9"},
        {R"({"events": [ {"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [1]} ]})",
         "bad.json: /events/0/position: expected a vector [x, y], got an array of 1 item"},
        {R"({"events": [ {"frame": 1, "type": "touch", "finger": 0, "phase": "moved", "position": [1, 2]} ]})",
         "bad.json: /events/0: finger 0 is not on the screen at frame 1"},
        {R"({"events": [ {"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [1, 2]},
                         {"frame": 3, "type": "touch", "finger": 0, "phase": "began", "position": [1, 2]} ]})",
         "bad.json: /events/1: finger 0 lands again at frame 3"},
        {R"({"events": [ {"frame": 1, "type": "key", "kye": "A", "action": "down"} ]})",
         "bad.json: /events/0/kye: unknown key \"kye\""},
        {R"({"events": [ {"frame": 1, "type": "gamepadAxis", "axis": "LeftZ", "value": 0} ]})",
         "bad.json: /events/0/axis: expected \"LeftX\""},
        {R"({"version": 2, "events": []})", "bad.json: /version: only version 1 is known"},
        {R"({"screen": [0, 100], "events": []})", "bad.json: /screen: width and height must be at least 1"},
        {R"({"evnts": []})", "bad.json: /evnts: unknown key \"evnts\" (did you mean \"events\"?)"},
        {R"([1, 2])", "bad.json: /: expected an object"},
        {R"({"events": [], "events": [ {"frame": 1, "type": "jump"} ]})",
         "bad.json: /events: the key \"events\" appears twice"},
        {R"({"events": [ {"frame": 1, "type": "key", "key": "A", "key": "B", "action": "down"} ]})",
         "bad.json: /events/0/key: the key \"key\" appears twice"},
        {R"({"events": [ {"frame": 1, "type": "scroll"} ]})",
         "bad.json: /events/0/delta: expected a number of wheel notches, got nothing"},
        {R"({"events": [ {"frame": 1, "type": "key", )",
         "bad.json: /: not valid JSON: parse error at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error = firstError(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(InputScript, EveryProblemIsListedNotJustTheFirst) {
    auto r = parseInputScript(R"({"events": [ {"frame": 1, "type": "key", "key": "Nope", "action": "down"},
                                              {"frame": -2, "type": "scroll", "delta": 1},
                                              {"time": 1, "type": "mouseMove"} ]})",
                              "many.json");
    // One message per event: an unknown key name, a negative frame and a mouse move without its
    // position. A mistake in one event does not stop the check of the next.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_NE(r.errors[1].find("/events/1/frame"), std::string::npos);
    EXPECT_NE(r.errors[2].find("/events/2"), std::string::npos);
}

TEST(InputScript, TouchOrderIsCheckedEvenWhileOtherEventsHaveErrors) {
    auto r =
        parseInputScript(R"({"events": [ {"frame": 1, "type": "mouseButton", "button": 9, "action": "down"},
                                              {"frame": 2, "type": "touch", "finger": 0, "phase": "ended", "position": [1, 2]},
                                              {"frame": 3, "type": "touch", "finger": 1, "phase": "began", "position": [1]},
                                              {"frame": 4, "type": "touch", "finger": 1, "phase": "moved", "position": [1, 2]} ]})",
                         "order.json");
    EXPECT_FALSE(r.script);
    // The range error, the bad position, and the finger that ends without landing; the finger whose
    // landing had a bad position still counts as down, so its move is no error of its own.
    ASSERT_EQ(r.errors.size(), 3u) << ::testing::PrintToString(r.errors);
    EXPECT_NE(r.errors[0].find("order.json: /events/0/button: expected a whole number from 0 to 6"),
              std::string::npos);
    // The messages are not sorted by event: field errors, here in events 0 and 2, come before the
    // touch order error in event 1.
    EXPECT_NE(r.errors[1].find("order.json: /events/2/position"), std::string::npos);
    EXPECT_NE(r.errors[2].find("order.json: /events/1: finger 0 is not on the screen at frame 2"),
              std::string::npos);
}

TEST(InputScript, AnUnplayableScriptLeavesTheEngineRunningWithoutInput) {
    test::Harness h;
    test::TempFile file("broken.json", R"({"events": [{"frame": 1, "type": "key"}]})");
    // A refused script makes installInput return false, but Input is still registered with the
    // engine, so the lookup below finds it and reports no key held.
    EXPECT_FALSE(installInput(h.engine(), InputOptions{file.path(), "", true}));
    EXPECT_TRUE(h.log().contains(LogLevel::Error, file.path() + ": /events/0"));
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "the input script was not played"));
    h.step(3);
    EXPECT_FALSE(h.engine().find<Input>()->anyKey());

    // A second engine starts with its own log and without the input installed above.
    test::Harness h2;
    EXPECT_FALSE(installInput(h2.engine(), InputOptions{"/nonexistent/script.json", "", true}));
    // When the file cannot be read there is no place inside it to name, so the path is the root.
    EXPECT_TRUE(h2.log().contains(LogLevel::Error, "/nonexistent/script.json: /: no such file"));
}

TEST(InputScript, TimeKeyedEventsArriveAtTheirFrameUnderAFixedFrameLength) {
    // At 60 frames a second, 0.5 seconds falls on frame 30. After 29 steps the key must still be
    // up, and the next step must show it as pressed in that very frame.
    test::Harness h(1.0f / 60.0f);
    test::TempFile file("timed.json",
                        R"({"events": [{"time": 0.5, "type": "key", "key": "W", "action": "down"}]})");
    ASSERT_TRUE(installInput(h.engine(), InputOptions{file.path(), "", true}));
    Input& input = *h.engine().find<Input>();
    h.step(29);
    EXPECT_FALSE(input.getKey(KeyCode::W));
    h.step();
    EXPECT_TRUE(input.getKeyDown(KeyCode::W));
}

// What a frame of input looks like, for comparing two runs.
std::string snapshot(const Input& in) {
    // Key codes run from 1 to just below Mouse0; the mouse buttons have their own loop. The suffix
    // "v" marks a key that went down in this frame, so a press that is one frame late changes the
    // text even though the key is held in both runs.
    std::ostringstream out;
    for (int k = 1; k < int(KeyCode::Mouse0); ++k)
        if (in.getKey(KeyCode(k))) out << "k" << k << (in.getKeyDown(KeyCode(k)) ? "v" : "") << " ";
    for (int b = 0; b < 3; ++b)
        out << in.getMouseButton(b) << in.getMouseButtonDown(b) << in.getMouseButtonUp(b);
    // Default stream formatting writes floats with six significant digits, so smaller differences
    // between two runs would not show. Of the gamepad, only one button and one stick axis are
    // looked at, so extend this line when a session uses others.
    out << " m" << in.mousePosition().x << "," << in.mousePosition().y << " d" << in.getAxis("Mouse X") << ","
        << in.getAxis("Mouse Y") << " s" << in.getAxis("Mouse ScrollWheel") << " h"
        << in.getAxis("Horizontal") << " p" << in.getKey("Joystick1Button2") << in.getAxis("RightStickY");
    for (const Touch& t : in.touches())
        out << " t" << t.fingerId << ":" << int(t.phase) << "@" << t.position.x << "," << t.position.y;
    out << " screen" << in.screenSize().x;
    return out.str();
}

TEST(InputScript, ARecordedSessionReplaysIntoTheSameRun) {
    // The fractional positions check that coordinates survive being written as text and read back.
    // The event keyed by time lands on frame 9, as 0.15 times 60.
    test::TempFile source("source.json", R"({"screen": [720, 1280], "events": [
        {"frame": 1, "type": "key", "key": "D", "action": "press", "frames": 20},
        {"frame": 3, "type": "touch", "finger": 0, "phase": "began", "position": [100.25, 200.5]},
        {"frame": 4, "type": "touch", "finger": 0, "phase": "moved", "position": [0.1, 1279.9]},
        {"frame": 6, "type": "touch", "finger": 0, "phase": "ended", "position": [0.1, 1279.9]},
        {"frame": 8, "type": "scroll", "delta": -2},
        {"time": 0.15, "type": "mouseMove", "position": [33.3, 44.4]},
        {"frame": 12, "type": "gamepadAxis", "pad": 0, "axis": "RightY", "value": 0.7}
    ]})");
    test::TempFile recording("recorded.json");
    std::vector<std::string> live;
    {
        test::Harness h(1.0f / 60.0f);
        // The second option names the file to record into, so this run plays one script while
        // writing another.
        ASSERT_TRUE(installInput(h.engine(), InputOptions{source.path(), recording.path(), true}));
        auto& stage = *h.engine().find<InputStage>();
        Input& in = *h.engine().find<Input>();
        // Events are injected before the step, so those for f arrive in frame f. The mouse button
        // goes down and up within frame 5, which makes the recording keep both events in that
        // frame. The arrow key is never released and stays held until the end.
        for (int f = 1; f <= 40; ++f) {
            // Events that arrive from elsewhere (a device, a tool) are recorded too.
            if (f == 5) stage.inject(InputEvent::mouseButton(0, true));
            if (f == 5) stage.inject(InputEvent::mouseButton(0, false));
            if (f == 15) stage.inject(InputEvent::gamepadButton(0, 2, true));
            if (f == 30) stage.inject(InputEvent::key(KeyCode::LeftArrow, true));
            h.step();
            live.push_back(snapshot(in));
        }
    } // the recorder writes its file when the engine goes away
    auto parsed = loadInputScript(recording.path());
    ASSERT_TRUE(parsed.script) << (parsed.errors.empty() ? "" : parsed.errors.front());
    // The recording stores the frame length it was made with. The fallback of 0 makes a missing
    // value fail this comparison instead of reading an empty optional.
    EXPECT_FLOAT_EQ(parsed.script->frameLength.value_or(0), 1.0f / 60.0f);

    // The replay needs the same frame length as the live run, because the snapshots are compared
    // frame by frame.
    test::Harness h(1.0f / 60.0f);
    ASSERT_TRUE(installInput(h.engine(), InputOptions{recording.path(), "", true}));
    Input& in = *h.engine().find<Input>();
    for (int f = 1; f <= 40; ++f) {
        h.step();
        // Frames count from 1 and the vector from 0. The loop stops at the first difference, since
        // later frames would often differ only as a result of it.
        ASSERT_EQ(snapshot(in), live[size_t(f - 1)]) << "frame " << f;
    }
}

TEST(InputScript, WrittenScriptsReadBackUnchanged) {
    InputScript s;
    s.screen = Vec2(1080, 1920);
    // Appends an entry and numbers it by the size of the list before it is added, so order follows
    // the sequence of the calls. That keeps the two events at frame 9 distinguishable.
    auto add = [&](uint64_t frame, InputEvent e, int release = 0) {
        InputScript::Entry en;
        en.frame = frame;
        en.event = e;
        en.releaseAfterFrames = release;
        en.order = s.entries.size();
        s.entries.push_back(en);
    };
    // The entries mix events with and without a release delay, a touch at a fractional position,
    // two events sharing a frame and a very large frame number.
    add(1, InputEvent::key(KeyCode::Alpha3, true), 4);
    add(2, InputEvent::touch(3, TouchPhase::Began, {1.5f, 2.25f}), 2);
    add(9, InputEvent::gamepadConnected(2, true));
    add(9, InputEvent::screenSize({640, 480}));
    add(3000000000, InputEvent::key(KeyCode::A, false)); // past what 32 bits hold
    std::string text = inputScriptToJson(s);
    auto back = parseInputScript(text, "written.json");
    ASSERT_TRUE(back.script) << back.errors.front();
    // Comparing the two texts covers the screen size and the entries together, without comparing
    // the structures field by field.
    EXPECT_EQ(inputScriptToJson(*back.script), text);
    // The frame number lies above 2147483647, the largest signed 32-bit value, so it would not
    // come back intact through a plain int.
    EXPECT_EQ(back.script->lastFrame(), 3000000000u);
}

} // namespace
} // namespace peel
