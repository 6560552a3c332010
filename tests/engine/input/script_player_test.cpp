#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/input/scripted_input_backend.h"
#include "support/harness.h"

namespace peel {
namespace {

// What the player hands over in each frame: presses whose releases fall due
// in other frames than they were made, releases and new events in one frame,
// and several releases due together, each frame's in the order of the file
// (releases first).
TEST(ScriptPlayer, EachFrameGetsWhatIsDueInItInFileOrder) {
    auto read = parseInputScript(R"({"events": [
        {"frame": 1, "type": "key", "key": "A", "action": "press", "frames": 3},
        {"frame": 2, "type": "key", "key": "B", "action": "press"},
        {"frame": 1, "type": "key", "key": "C", "action": "press", "frames": 3},
        {"frame": 4, "type": "key", "key": "D", "action": "down"},
        {"frame": 3, "type": "key", "key": "E", "action": "press"},
        {"time": 0.04, "type": "key", "key": "F", "action": "press", "frames": 2}
    ]})",
                                 "order.json");
    ASSERT_TRUE(read.script) << read.errors.front();
    ScriptedInputBackend player(std::move(*read.script));
    test::Harness h(1.0f / 60.0f);
    std::vector<std::string> frames;
    for (int frame = 1; frame <= 6; ++frame) {
        h.step(); // the engine's frame count is now `frame`
        std::vector<InputEvent> out;
        player.poll(h.engine(), out);
        std::string text;
        for (const InputEvent& e : out)
            text += keyCodeName(KeyCode(e.code)) + (e.down ? "v " : "^ ");
        frames.push_back(text);
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"Av Cv ", "Bv ", "B^ Ev Fv ", "A^ C^ E^ Dv ", "F^ ", ""}));
    EXPECT_TRUE(player.finished());
}

} // namespace
} // namespace peel
