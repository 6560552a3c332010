/*
 * Checks how modes are looked up by name, switched and announced. The first tests drive the event
 * controller by invoking OnActiveModeSwitched by hand and look at a plain configuration that has
 * no rig. The later ones use an avatar with a rig: a request to the avatar's configuration picks a
 * record, hands it to the rig's view controller and raises the event if the mode really changed.
 * All of this happens within the call, so no frame is stepped.
 */
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "kit/camera/component_example_configuration.h"
#include "kit/camera/configuration_event_controller.h"

namespace peel {
namespace {

using test::CameraTest;

struct ModeConfigurations : CameraTest {
    // A ConfigurationEventController following `config`, with entries named `names` that record what fired.
    ConfigurationEventController& events(ComponentBaseConfiguration& config,
                                         std::initializer_list<const char*> names) {
        GameObject& go = h.scene().createObject("Events");
        // Kept inactive until Configuration is set; a controller added to an active object without
        // one logs an error at once.
        go.setActive(false);
        auto& c = go.addComponent<ConfigurationEventController>();
        c.Configuration = Ref<ComponentBaseConfiguration>(&config);
        int index = 0;
        for (const char* n : names) {
            c.ModeEvents.push_back({n, {}});
            // The index is captured by value, so each listener keeps the position of its own
            // entry.
            c.ModeEvents.back().Event.addListener([this, index] { fired.push_back(index); });
            ++index;
        }
        go.setActive(true);
        return c;
    }
    // Positions of the entries that fired, not their names, so that two entries with the same name
    // can be told apart.
    std::vector<int> fired;
};

TEST_F(ModeConfigurations, TheEventControllerLogsTheModeAndFiresOnlyTheFirstEntryOfThatExactName) {
    GameObject& go = h.scene().createObject("Example");
    auto& config = go.addComponent<ComponentExampleConfiguration>();
    events(config, {"", "Near", "near", "Near", "Far"});
    struct Case {
        const char* mode;
        std::vector<int> fired;
    };
    // "Near" stands at positions 1 and 3 and only 1 may fire. "NEAR" matches nothing because case
    // counts, yet its mode is still logged.
    for (const Case& c :
         {Case{"Near", {1}}, Case{"near", {2}}, Case{"NEAR", {}}, Case{"Far", {4}}, Case{"", {}}}) {
        fired.clear();
        h.log().clear();
        // Invoked directly because this configuration's own setActiveMode raises no event, as the
        // example test below checks.
        config.OnActiveModeSwitched.invoke(c.mode);
        EXPECT_EQ(fired, c.fired) << c.mode;
        EXPECT_TRUE(h.log().contains(LogLevel::Info, std::string("Active mode = ") + c.mode)) << c.mode;
    }
}

TEST_F(ModeConfigurations, AnEventControllerWithoutItsConfigurationSaysSo) {
    GameObject& go = h.scene().createObject("Events");
    go.addComponent<ConfigurationEventController>();
    EXPECT_TRUE(h.log().contains(LogLevel::Error,
                                 "ConfigurationEventController on 'Events': Configuration is not set"));
}

// Shows the stored ActiveMode, which the base accessors leave alone.
struct ExampleShown : ComponentExampleConfiguration {
    using ComponentBaseConfiguration::ActiveMode;
};

TEST_F(ModeConfigurations, TheExampleKeepsAPlainModeAndFindsTheEarlierOfTwoEntries) {
    GameObject& go = h.scene().createObject("Example");
    auto& config = go.addComponent<ExampleShown>();
    config.configurations() = {
        {"A", Vec3(1, 0, 0)}, {"B", Vec3(2, 0, 0)}, {"A", Vec3(3, 0, 0)}, {"", Vec3(4, 0, 0)}};
    EXPECT_EQ(config.Item("A"), Vec3(1, 0, 0));
    EXPECT_EQ(config.Item("B"), Vec3(2, 0, 0));
    EXPECT_EQ(config.Item(""), Vec3(4, 0, 0));
    // A name without an entry gives a zero vector instead of an error. "a" is such a name, since
    // lookup respects case.
    EXPECT_EQ(config.Item("a"), Vec3(0));
    int raised = 0;
    config.OnActiveModeSwitched.addListener([&](std::string) { ++raised; });
    config.setActiveMode("B");
    EXPECT_EQ(config.activeMode(), "B");
    // Setting the mode here shows up in activeMode() and nowhere else: no listener runs and the
    // stored ActiveMode keeps its value.
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(config.ActiveMode, "");
}

// The camera modes: which record the controller receives for a requested name.
struct CameraModes : CameraTest {
    // Must be declared before the rig, which binds to its root. "B" is left out of the cycle so
    // that the tests have a mode to skip.
    Avatar a = avatar("Avatar", {"A", "B", "C"}, {"A", "C"});
    Rig r = rig(&a.root->transform());
    std::vector<std::string> switched;
    CameraModes() {
        // Added after the rig has bound, so the switch to "A" made by binding is not in the list.
        a.config->OnActiveModeSwitched.addListener([this](std::string m) { switched.push_back(m); });
    }
};

TEST_F(CameraModes, BindingAppliesTheFirstModeAndAnUnknownNameFallsBackToTheStoredOne) {
    // The rig bound with an empty name: the first mode.
    EXPECT_EQ(a.config->activeMode(), "A");
    EXPECT_EQ(r.view->Mode, a.modes[0]);
    a.config->setActiveMode("B");
    EXPECT_EQ(r.view->Mode, a.modes[1]);
    a.config->setActiveMode("nothing");
    EXPECT_EQ(a.config->activeMode(), "B");
    EXPECT_EQ(r.view->Mode, a.modes[1]);
    a.config->setActiveMode("c");
    EXPECT_EQ(a.config->activeMode(), "B");
    // The two unknown names resolved to the mode already active, so they announced nothing.
    EXPECT_EQ(switched, (std::vector<std::string>{"B"}));
}

TEST_F(CameraModes, AnAvatarWithoutARigChangesNothing) {
    r.object->transform().setParent(nullptr);
    // "C" is a valid mode, but without a bound rig the request is dropped: the stored mode stays
    // "A", and the detached view keeps its last record.
    a.config->setActiveMode("C");
    EXPECT_EQ(a.config->activeMode(), "A");
    EXPECT_EQ(r.view->Mode, a.modes[0]);
    EXPECT_TRUE(switched.empty());
}

TEST_F(CameraModes, AnEmptyStoredModeWithAnUnknownNameTakesTheFirstEntry) {
    Avatar b = avatar("Other", {"X", "Y"});
    // No rig yet: nothing applied, nothing stored.
    b.config->setActiveMode("Y");
    EXPECT_EQ(b.config->activeMode(), "");
    r.object->transform().setParent(&b.root->transform());
    // The rig carried "A", which b lacks, and b had no stored mode.
    EXPECT_EQ(b.config->activeMode(), "X");
    EXPECT_EQ(r.view->Mode, b.modes[0]);
}

TEST_F(CameraModes, TheSelectionCycleSkipsModesOutsideItAndReturnsAfterANamedMode) {
    // From "A" a forward step passes over "B" to "C", the next wraps round to "A", and a backward
    // step wraps to "C" again.
    a.config->SelectInCycle(true);
    EXPECT_EQ(a.config->activeMode(), "C");
    a.config->SelectInCycle(true);
    EXPECT_EQ(a.config->activeMode(), "A");
    a.config->SelectInCycle(false);
    EXPECT_EQ(a.config->activeMode(), "C");
    a.config->setActiveMode("B");
    EXPECT_EQ(r.view->Mode, a.modes[1]);
    // "B" lies outside the cycle, so returning goes to "C", the stop the cycle was on before "B"
    // was named.
    a.config->ReturnToCycle();
    EXPECT_EQ(a.config->activeMode(), "C");
    EXPECT_EQ(r.view->Mode, a.modes[2]);
    EXPECT_EQ(switched, (std::vector<std::string>{"C", "A", "C", "B", "C"}));
}

TEST_F(CameraModes, ACycleOfOneStaysAndACycleThatDoesNotStartInItselfDoesNothing) {
    Avatar single = avatar("Single", {"Only", "Named"}, {"Only"});
    Rig r1 = rig(&single.root->transform());
    single.config->SelectInCycle(true);
    EXPECT_EQ(single.config->activeMode(), "Only");
    single.config->SelectInCycle(false);
    EXPECT_EQ(r1.view->Mode, single.modes[0]);

    // Binding applies the first mode, "Out", which is not a stop of the cycle, so the cycle has no
    // position to step from.
    Avatar late = avatar("Late", {"Out", "In"}, {"In"});
    Rig r2 = rig(&late.root->transform());
    late.config->setActiveMode("Out");
    late.config->SelectInCycle(true);
    EXPECT_EQ(late.config->activeMode(), "Out");
    // Naming a mode that is a stop does not start the cycle either; returning and stepping
    // afterwards both leave "In" active.
    late.config->setActiveMode("In");
    late.config->ReturnToCycle();
    late.config->SelectInCycle(true);
    EXPECT_EQ(r2.view->Mode, late.modes[1]) << "the named mode stays; the cycle never started";
}

TEST_F(CameraModes, AConfigurationEventControllerHearsEachRealSwitchOnce) {
    GameObject& go = h.scene().createObject("Events");
    go.setActive(false);
    auto& events = go.addComponent<ConfigurationEventController>();
    events.Configuration = Ref<ComponentBaseConfiguration>(a.config);
    int far = 0;
    events.ModeEvents.push_back({"C", {}});
    events.ModeEvents.back().Event.addListener([&] { ++far; });
    go.setActive(true);
    a.config->SelectInCycle(true);
    a.config->setActiveMode("C"); // already active: no announcement
    // One event from the step "A" to "C", and none from the repeated request for "C".
    EXPECT_EQ(far, 1);
    EXPECT_TRUE(h.log().contains(LogLevel::Info, "Active mode = C"));
}

} // namespace
} // namespace peel
