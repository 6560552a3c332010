/*
 * Tests an avatar's virtual inputs and the controller that copies them between avatars. An avatar
 * holds an authored list of named inputs and builds a lookup map from it on first use; the records
 * are shared, so state written through either is seen in both. The transfer tests link two
 * avatars, write to the source side, step the harness and read the driven side. Change events fire
 * before the new state is stored, and only on a real change.
 */
#include <gtest/gtest.h>

#include "kit/input/input_transfer_controller.h"
#include "kit_input_fixture.h"

namespace peel {
namespace {

using test::InputType;
using VirtualInput = AvatarOverallInput::VirtualInputComponent;

struct AvatarInput : ::testing::Test {
    test::KitInput f;
};

TEST_F(AvatarInput, HasPlayerIsAnnouncedBeforeItChangesAndOnlyOnAChange) {
    auto& a = f.avatar("Avatar", {});
    std::vector<std::string> heard;
    // The listeners read HasPlayer during the call, so the recorded text shows whether the event
    // came before or after the change.
    a.OnPlayerEnter.addListener(
        [&] { heard.push_back(std::string("enter, reads ") + (a.HasPlayer() ? "true" : "false")); });
    a.OnPlayerExit.addListener(
        [&] { heard.push_back(std::string("exit, reads ") + (a.HasPlayer() ? "true" : "false")); });
    // The avatar starts without a player, so this first call changes nothing and is silent. The
    // four calls make two changes and thus two events.
    a.setHasPlayer(false);
    a.setHasPlayer(true);
    a.setHasPlayer(true);
    a.setHasPlayer(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter, reads false", "exit, reads true"}));
    EXPECT_FALSE(a.HasPlayer());
}

TEST_F(AvatarInput, APressedStateFiresOncePerChangeWhileTheOldStateStillReads) {
    VirtualInput v;
    std::vector<std::string> heard;
    v.OnPress.addListener(
        [&] { heard.push_back(v.isPressed() ? "press, reads pressed" : "press, reads released"); });
    v.OnRelease.addListener(
        [&] { heard.push_back(v.isPressed() ? "release, reads pressed" : "release, reads released"); });
    // Starting from released, only steps 2, 4 and 6 change the state, which gives press, release,
    // press.
    for (bool p : {false, true, true, false, false, true})
        v.setIsPressed(p);
    EXPECT_EQ(heard, (std::vector<std::string>{"press, reads released", "release, reads pressed",
                                               "press, reads released"}));
}

TEST_F(AvatarInput, TheMapIsBuiltOnceAtFirstUseInAuthoredOrder) {
    auto& empty = f.avatar("Empty", {});
    EXPECT_EQ(empty.inputs().size(), 0u);

    auto& a = f.avatar("Avatar", {{"Movement", InputType::Direction}, {"Jump", InputType::Button}});
    // Held by reference so that the end of the test can check that later calls return this same
    // map and do not rebuild it.
    const auto& map = a.inputs();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.entries()[0].key, "Movement");
    EXPECT_EQ(map.find("Jump")->Type, InputType::Button);
    EXPECT_EQ(map.find("jump"), nullptr); // names compare exactly
    // The map shares the authored records: a write through one is seen through the other.
    a.authoredInputs()[1].value->setIsPressed(true);
    EXPECT_TRUE(map.find("Jump")->isPressed());
    // Later additions to the list are not seen.
    test::KitInput::addEntries(a, {{"Interact", InputType::Button}});
    EXPECT_EQ(a.inputs().size(), 2u);
    EXPECT_EQ(&a.inputs(), &map);
}

TEST_F(AvatarInput, ADuplicateNameStopsTheMapThereAndAMissingNameIsReportedOnce) {
    // The second "Jump" sits at index 2, where building stops. The first "Jump" and "Movement"
    // stay; "Interact" is lost although its own name is unique.
    auto& a = f.avatar("Hero", {{"Jump", InputType::Button},
                                {"Movement", InputType::Direction},
                                {"Jump", InputType::Axis},
                                {"Interact", InputType::Button}});
    EXPECT_EQ(a.inputs().size(), 2u);
    EXPECT_TRUE(f.h.log().contains(
        LogLevel::Error,
        "AvatarOverallInput on \"Hero\": the virtual input \"Jump\" is listed twice (Inputs/2)"));
    EXPECT_FALSE(a.inputs().contains("Interact"));

    // The duplicate has already logged an error, so the log is emptied to count only the errors
    // from the lookups.
    f.h.log().clear();
    EXPECT_EQ(a.input("Jmp"), nullptr);
    EXPECT_EQ(a.input("Jmp"), nullptr);
    EXPECT_EQ(f.h.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(f.h.log().contains("no virtual input is named \"Jmp\""));
    EXPECT_EQ(a.inputs().size(), 2u); // a lookup adds nothing
}

// A: Movement, Jump, Interact; B: Jump (an axis there), Movement.
struct Transfer : AvatarInput {
    // A is assembled while inactive, so that its entries and the transfer controller are in place
    // before either component starts.
    Transfer() {
        GameObject& go = f.inactive("A");
        a = &go.addComponent<AvatarOverallInput>();
        test::KitInput::addEntries(
            *a,
            {{"Movement", InputType::Direction}, {"Jump", InputType::Axis}, {"Interact", InputType::Button}});
        transfer = &go.addComponent<InputTransferController>();
        go.setActive(true);
        b = &f.avatar("B", {{"Jump", InputType::Button}, {"Movement", InputType::Direction}});
        c = &f.avatar("C", {{"Movement", InputType::Direction}});
    }
    // Dereferences the result of find unchecked, so the name must be in that avatar's map.
    VirtualInput& in(AvatarOverallInput* avatar, const char* name) { return *avatar->inputs().find(name); }
    AvatarOverallInput *a, *b, *c;
    InputTransferController* transfer;
};

TEST_F(Transfer, SendCopiesTheSharedNamesInThisAvatarsOrderByTheTargetsType) {
    transfer->setOtherAvatar(b);
    EXPECT_TRUE(transfer->enabled());
    // The names follow A's order, although B lists Jump first. Interact is left out because B has
    // no such input.
    EXPECT_EQ(transfer->connectedInputs(), (std::vector<std::string>{"Movement", "Jump"}));
    in(a, "Movement").Direction = {0.5f, -1};
    in(a, "Jump").setIsPressed(true); // a's Jump is an axis, b's a button: copied as a pressed state
    in(a, "Jump").Axis = 0.7f;
    int presses = 0;
    in(b, "Jump").OnPress.addListener([&] { ++presses; });
    // Two steps copy the same pressed state twice. The second copy is no change, so OnPress still
    // fires once.
    f.h.step(2);
    EXPECT_EQ(in(b, "Movement").Direction, Vec2(0.5f, -1));
    EXPECT_TRUE(in(b, "Jump").isPressed());
    EXPECT_EQ(in(b, "Jump").Axis, 0); // the target's other fields are left alone
    EXPECT_EQ(presses, 1);
}

TEST_F(Transfer, MovingTheLinkReleasesWhatTheOldTargetHeld) {
    transfer->setOtherAvatar(b);
    in(a, "Movement").Direction = {1, 0};
    in(a, "Jump").setIsPressed(true);
    // This step carries the held state over to B, which gives the move of the link something to
    // release.
    f.h.step();
    int releases = 0;
    in(b, "Jump").OnRelease.addListener([&] { ++releases; });

    transfer->setOtherAvatar(b); // the same link again: nothing resets
    EXPECT_TRUE(in(b, "Jump").isPressed());

    // B is cleared within this call, with no step between, and its listeners hear the release like
    // any other.
    transfer->setOtherAvatar(c);
    EXPECT_EQ(in(b, "Movement").Direction, Vec2(0));
    EXPECT_FALSE(in(b, "Jump").isPressed());
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(transfer->connectedInputs(), (std::vector<std::string>{"Movement"}));
    f.h.step();
    EXPECT_EQ(in(c, "Movement").Direction, Vec2(1, 0));
}

TEST_F(Transfer, ReceiveDrivesThisAvatarAndResetsItsOwnEntries) {
    transfer->mode = InputTransferController::TransferMode::Receive;
    transfer->setOtherAvatar(b);
    in(b, "Movement").Direction = {0, 1};
    f.h.step();
    EXPECT_EQ(in(a, "Movement").Direction, Vec2(0, 1));
    // When receiving, A is the driven side, so unlinking clears A's entries. A null avatar also
    // disables the controller.
    transfer->setOtherAvatar(nullptr);
    EXPECT_FALSE(transfer->enabled());
    EXPECT_EQ(in(a, "Movement").Direction, Vec2(0));
    // Differs from the cleared value, so a copy that still ran would show in the next check.
    in(b, "Movement").Direction = {1, 1};
    f.h.step();
    EXPECT_EQ(in(a, "Movement").Direction, Vec2(0)); // disabled: nothing flows
}

TEST_F(Transfer, LinkingItselfDisablesIt) {
    transfer->setOtherAvatar(a);
    EXPECT_FALSE(transfer->enabled());
}

} // namespace
} // namespace peel
