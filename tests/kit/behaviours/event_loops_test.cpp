/*
 * Builds small scenes as JSON text in which events call back into themselves, and checks that the
 * recursion is cut and logged with the chain of calls. The helpers return fragments without outer
 * commas, which the tests join inside one "objects" array and load. A timer fires after a short
 * wait where a loop needs a push from outside, and the stepped frames have to outlast that wait.
 * The second half guards the other side: long chains that do end must run to their last call with
 * no stop logged.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "kit/behaviours/object_state_controller.h"
#include "support/scene_test.h"

namespace peel::test {
namespace {

// A wiring, the objects of a scene, and the loop it closes as the log names it.
struct Loop {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    // One or more JSON objects separated by commas, without the enclosing brackets.
    std::string objects;
    // Compared as a piece of the warning's text. It shows objects by name, while the JSON refers
    // to them by id: 'A' here is "a" in a ref.
    const char* chain;
};

// GoogleTest finds this by overload when it prints a parameter; without it a failure would dump
// the struct's raw bytes.
void PrintTo(const Loop& loop, std::ostream* out) {
    *out << loop.name;
}

// A timer that waits `seconds` once, then calls `method` on `target`: the
// kick that sets a loop off after the scene has started.
std::string kick(const std::string& target, const std::string& method, float seconds = 0.05f) {
    // The object has no id and a fixed name, so nothing can refer to it. std::to_string writes
    // 0.05 as "0.050000", which is still a valid JSON number.
    return R"({"name": "Kick", "components": [{"type": "ObjectTimerController", "fields": {"PlayOnAwake": true,
        "Sequence": [{"name": "wait", "Time": )" +
           std::to_string(seconds) + R"(, "OnTimeElapsed": [{"target": {"ref": ")" + target +
           R"("}, "method": ")" + method + R"("}]}]}}]})";
}

// Two states, each of whose selections calls `method` on `target`.
std::string states(const std::string& name, const std::string& id, const std::string& target,
                   const std::string& method) {
    // A listener list with one entry, shared by both states so that whichever one is selected
    // makes the same call.
    std::string call = R"([{"target": {"ref": ")" + target + R"("}, "method": ")" + method + R"("}])";
    // Passing the same text for id and target closes the loop on one controller; crossing the ids
    // of two controllers closes it between them.
    return R"({"name": ")" + name + R"(", "components": [{"type": "ObjectStateController", "id": ")" + id +
           R"(", "fields": {"States": [{"name": "a", "OnSelect": )" + call +
           R"(}, {"name": "b", "OnSelect": )" + call + "}]}}]}";
}

// Takes object names, not ids: link("A", "B") reads StateIndex at "/A" and writes it at "/B".
std::string link(const std::string& from, const std::string& to) {
    return R"({"SourceObjectPath": "/)" + from +
           R"(", "SourceComponentType": "ObjectStateController", "SourceParameterName": "StateIndex",
        "TargetObjectPath": "/)" +
           to + R"(", "TargetComponentType": "ObjectStateController", "TargetParameterName": "StateIndex"})";
}

// The timer wirings loop on their own through PlayOnAwake and OnReset; the others need a kick.
// Each chain ends with the call it began with, so a loop of two objects lists three calls.
const Loop loops[] = {
    {"TimerRestartedByItsResetWithNoSections",
     R"({"name": "Timer", "components": [{"type": "ObjectTimerController", "id": "timer", "fields": {
        "PlayOnAwake": true, "OnReset": [{"target": {"ref": "timer"}, "method": "StartTimer"}], "Sequence": []}}]})",
     "ObjectTimerController.StartTimer on 'Timer' -> ObjectTimerController.StartTimer on 'Timer'"},
    {"TimerRestartedByItsResetWithSectionsThatTakeNoTime",
     R"({"name": "Timer", "components": [{"type": "ObjectTimerController", "id": "timer", "fields": {
        "PlayOnAwake": true, "OnReset": [{"target": {"ref": "timer"}, "method": "StartTimer"}],
        "Sequence": [{"name": "zero", "Time": 0}, {"name": "negative", "Time": -1}]}}]})",
     "ObjectTimerController.StartTimer on 'Timer' -> ObjectTimerController.StartTimer on 'Timer'"},
    {"StateControllerWhoseSelectionSelectsAgain",
     states("State", "state", "state", "SelectNext") + "," + kick("state", "SelectNext"),
     "ObjectStateController.SelectNext on 'State' -> ObjectStateController.SelectNext on 'State'"},
    {"LinkersFeedingTwoStateControllersThatSelectEachOther",
     states("A", "a", "b", "SelectNext") + "," + states("B", "b", "a", "SelectNext") + "," +
         kick("a", "SelectNext") +
         R"(, {"name": "Linkers", "components": [
        {"type": "ParameterLinkerController", "fields": {"Links": [)" +
         link("A", "B") + R"(]}},
        {"type": "ParameterLinkerController", "fields": {"Links": [)" +
         link("B", "A") + "]}}]}",
     "ObjectStateController.SelectNext on 'A' -> ObjectStateController.SelectNext on 'B' -> "
     "ObjectStateController.SelectNext on 'A'"},
    {"TeleportWhoseArrivalTeleports",
     R"({"name": "Ball", "position": [0, 3, 0], "components": [{"type": "ObjectTeleportableController",
        "id": "ball", "fields": {"OnTeleport": [{"target": {"ref": "ball"}, "method": "Teleport"}]}}]},)" +
         kick("ball", "Teleport"),
     "ObjectTeleportableController.Teleport on 'Ball' -> ObjectTeleportableController.Teleport on 'Ball'"},
};

class EventLoops : public SceneTest, public ::testing::WithParamInterface<Loop> {};

// Counts log lines with either wording, so a loop cut under the other message is still counted. A
// line holding both would count once, because the two tests are joined by "or" before the sum.
int stops(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines())
        n += line.text.find("Event loop stopped") != std::string::npos ||
             line.text.find("Event chain stopped") != std::string::npos;
    return n;
}

// Each wiring would recurse until the stack ran out; it is stopped, and told
// once in ten frames, naming the loop.
TEST_P(EventLoops, AreStoppedAndLoggedOnceNamingTheChain) {
    // Capturing starts before the load, so a loop that closes while the objects wake is counted
    // too.
    LogCapture log;
    auto r = load(R"({"objects": [)" + GetParam().objects + "]}");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    h.step(10);
    // The text after << is built only when the check fails, so the lambda costs nothing on a pass
    // and lists the whole log otherwise.
    EXPECT_EQ(stops(log), 1) << [&] {
        std::string all;
        for (const auto& line : log.lines())
            all += line.text + "\n";
        return all;
    }();
    EXPECT_TRUE(log.contains(LogLevel::Warning, GetParam().chain)) << GetParam().chain;
}

// The generator replaces the default numbering, so a failing wiring is known by its name.
INSTANTIATE_TEST_SUITE_P(Wirings, EventLoops, ::testing::ValuesIn(loops),
                         [](const auto& info) { return std::string(info.param.name); });

using DeepChains = SceneTest;

// Chains that end are not loops, however deep they go below the limits: a
// relay of forty controllers each selecting the next, and one controller
// re-entered through its own states until its last.
TEST_F(DeepChains, ThatEndRunToTheirEnd) {
    // Raising this deepens the chain by one nested selection per controller, and it has to stay
    // below the limits.
    const int relay = 40;
    std::string objects;
    // The kick takes S0 from "a" to "b", whose OnSelect selects next on s1, and so on. The last
    // one, S39, gets an empty list, which ends the chain.
    for (int i = 0; i < relay; ++i) {
        std::string next = i + 1 < relay ? R"([{"target": {"ref": "s)" + std::to_string(i + 1) +
                                               R"("}, "method": "SelectNext"}])"
                                         : "[]";
        objects += R"({"name": "S)" + std::to_string(i) +
                   R"(", "components": [{"type": "ObjectStateController", "id": "s)" + std::to_string(i) +
                   R"(", "fields": {"States": [{"name": "a"}, {"name": "b", "OnSelect": )" + next + "}]}}]},";
    }
    // Steps through states 1 to 9 by selections made from state changes.
    std::string steps;
    // State 0 has no listener, so nothing moves before the kick. The kick selects 1, states 1 to 8
    // each select the next from inside their own selection, and 9 is silent.
    for (int i = 0; i < 10; ++i)
        steps += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "OnSelect": )" +
                 (i > 0 && i < 9 ? R"([{"target": {"ref": "stepper"}, "method": "SelectNext"}])" : "[]") +
                 "}";
    // The relay objects already end in a comma, so Stepper can follow directly. The second timer
    // starts the stepper apart from the relay.
    objects +=
        R"({"name": "Stepper", "components": [{"type": "ObjectStateController", "id": "stepper",
        "fields": {"States": [)" +
        steps + "]}}]}," + kick("s0", "SelectNext") + "," +
        R"({"name": "Kick2", "components": [{"type": "ObjectTimerController", "fields": {"PlayOnAwake": true,
        "Sequence": [{"name": "wait", "Time": 0.05, "OnTimeElapsed": [{"target": {"ref": "stepper"},
        "method": "SelectNext"}]}]}}]})";
    LogCapture log;
    auto r = load(R"({"objects": [)" + objects + "]}");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    h.step(10);
    EXPECT_EQ(stops(log), 0);
    // Index 1 on each controller shows that the call passed through the whole relay, and exactly
    // one step was taken.
    for (int i = 0; i < relay; ++i)
        EXPECT_EQ(componentOf<ObjectStateController>("S" + std::to_string(i))->StateIndex(), 1) << i;
    EXPECT_EQ(componentOf<ObjectStateController>("Stepper")->StateIndex(), 9);
}

} // namespace
} // namespace peel::test
