/*
 * Damages a valid input script in thousands of random ways and parses each result. A refused
 * script must come with messages that name its file; an accepted one is played for a few frames
 * through a new Input. The random generator has a fixed seed, so a failing script comes up again
 * on the next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/input/input.h"
#include "engine/input/input_script.h"

namespace peel {
namespace {

const char* sample = R"({"version": 1, "screen": [1080, 1920], "frameLength": 0.0166,
 "events": [
  {"frame": 1, "type": "key", "key": "Space", "action": "press", "frames": 3},
  {"frame": 2, "type": "mouseButton", "button": 0, "action": "down"},
  {"frame": 2, "type": "mouseMove", "position": [10, 20], "delta": [1, 2]},
  {"frame": 3, "type": "scroll", "delta": 1},
  {"frame": 4, "type": "touch", "finger": 0, "phase": "began", "position": [100, 100]},
  {"frame": 5, "type": "touch", "finger": 0, "phase": "moved", "position": [110, 100]},
  {"frame": 6, "type": "touch", "finger": 0, "phase": "ended", "position": [110, 100]},
  {"time": 0.2, "type": "touch", "finger": 1, "phase": "tap", "position": [5, 5], "frames": 2},
  {"frame": 7, "type": "gamepad", "pad": 0, "connected": true},
  {"frame": 8, "type": "gamepadButton", "pad": 0, "button": 1, "action": "press"},
  {"frame": 8, "type": "gamepadAxis", "pad": 0, "axis": "LeftY", "value": -0.5},
  {"frame": 9, "type": "screen", "size": [640, 480]}
 ]})";

// Damaged scripts (cut short, bytes changed, pieces swapped in) are read
// without a crash: either they still make sense or they are refused with
// messages, and what is accepted plays without trouble.
TEST(InputScriptRobustness, DamagedScriptsNeverCrash) {
    // The undamaged sample must parse first, or the refusals below would say nothing about the
    // damage.
    ASSERT_TRUE(parseInputScript(sample, "sample.json").script);
    std::mt19937 rng(1234);
    const std::string base = sample;
    const char* pieces[] = {
        "-1",  "1e300",   "null", "[]",         "{}",        "\"\"",    "true",
        "[1]", "[1,2,3]", "1.5",  "\"Mouse0\"", "\"began\"", "\"tap\"", "99999999999999999999"};
    int accepted = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = base;
        int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a text that is not empty. Cutting at position 0 can empty it, so
            // the end of the loop puts a single brace back before the next edit.
            size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text.resize(at);
                break;
            case 1:
                // Stays within printable ASCII, codes 32 to 126.
                text[at] = char(32 + rng() % 95);
                break;
            case 2:
                text.erase(at, 1 + rng() % 8);
                break;
            default: {
                // Replace a number or a string token with another value.
                size_t end = text.find_first_of(",}]", at);
                if (end == std::string::npos) break;
                // Finds the value between the last colon and the next comma or closing bracket. A
                // colon before the chosen spot is left alone. In an array the first comma ends the
                // match, so "position": [10, 20] can become "position":-1, 20], which is damage of
                // its own. The breaks here leave the switch, not the edit loop.
                size_t colon = text.rfind(':', end);
                if (colon == std::string::npos || colon < at) break;
                text.replace(colon + 1, end - colon - 1, pieces[rng() % std::size(pieces)]);
            }
            }
            if (text.empty()) text = "{";
        }
        InputScriptResult r = parseInputScript(text, "damaged.json");
        if (!r.script) {
            ++refused;
            ASSERT_FALSE(r.errors.empty());
            for (const std::string& line : r.errors)
                ASSERT_EQ(line.rfind("damaged.json: ", 0), 0u) << line;
            continue;
        }
        ++accepted;
        // A new Input for each script keeps held keys and touches from leaking into the next one.
        Input input;
        for (uint64_t frame = 1; frame <= 12; ++frame) {
            std::vector<InputEvent> events;
            for (const auto& en : r.script->entries)
                if (en.frame == frame) events.push_back(en.event);
            input.newFrame(1.0f / 60.0f, events);
        }
    }
    // Both outcomes have to occur, otherwise one of the two branches above was never exercised.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace peel
