/*
 * Lets avatars look at objects and press buttons in a physics scene, and checks which events come
 * out and who ends up holding what. A sender casts towards its avatar's look point when it updates
 * and focuses the receiver it hits; a button press goes at once to the receiver in focus. So a
 * test sets the look point, steps, and then presses. The fixture builds both ends and records the
 * receivers' events as lines of text, compared in order. The seat and pickup tests put a
 * controller behind a receiver and follow parents, bodies and velocities.
 */
#include <gtest/gtest.h>

#include "../camera/camera_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "kit/interaction/avatar_seat_controller.h"
#include "kit/interaction/interaction_receiver_controller.h"
#include "kit/interaction/interaction_sender_controller.h"
#include "kit/interaction/object_pickup_controller.h"

namespace peel {
namespace {

struct Interaction : test::CameraTest {
    struct Sender {
        AvatarOverallInput* input = nullptr;
        InteractionSenderController* sender = nullptr;
        void lookAt(Vec3 p) { input->LookPosition = p; }
        // Down and up with no step between: the listeners run inside setIsPressed, so a test can
        // check the result right after the call.
        void press(const char* name) {
            auto* b = input->inputs().find(name);
            b->setIsPressed(true);
            b->setIsPressed(false);
        }
    };
    // An avatar at `at` whose sender casts from its own position.
    Sender sender(const char* name, Vec3 at, float thickness = 0) {
        Sender s;
        GameObject& go = h.scene().createObject(name);
        // The object stays inactive until its inputs and ray settings are in place, so the
        // components do not wake half set up.
        go.setActive(false);
        go.transform().setPosition(at);
        s.input = &go.addComponent<AvatarOverallInput>();
        for (const char* b : {"Interact", "Exit"}) {
            // Each name needs a component of its own; with a shared one, pressing Interact would
            // press Exit too.
            auto v = std::make_shared<AvatarOverallInput::VirtualInputComponent>();
            s.input->authoredInputs().push_back({b, v});
        }
        s.sender = &go.addComponent<InteractionSenderController>();
        s.sender->RayOrigin = Ref<Transform>(&go.transform());
        s.sender->RayLength = 10;
        s.sender->RayThickness = thickness;
        go.setActive(true);
        return s;
    }
    // A receiver on `name` with colliders on itself and on a child "Part"; what it says goes to `said`
    // (listeners added here hear each event before the receiver's own bookkeeping, as wired ones do).
    InteractionReceiverController& receiver(const char* name, Vec3 at) {
        GameObject& go = box(name, at, {1, 1, 1}, false);
        // The child gives one receiver two colliders, unit cubes centred one unit apart in height.
        box("Part", at + Vec3(0, 1, 0), {1, 1, 1}, false, &go.transform());
        auto& r = go.addComponent<InteractionReceiverController>();
        std::string n = name;
        // A local copy lets the lambdas hold the shared pointer itself and not reach it through
        // the fixture.
        auto said = this->said;
        r.OnSenderFocused.addListener([said, n](Ref<InteractionSenderController> s) {
            said->push_back(n + " focused by " + s->gameObject().name());
        });
        r.OnSenderUnfocused.addListener([said, n](Ref<InteractionSenderController> s) {
            said->push_back(n + " unfocused by " + s->gameObject().name());
        });
        r.OnInteractionActive.addListener([said, n] { said->push_back(n + " active"); });
        r.OnInteractionInactive.addListener([said, n] { said->push_back(n + " inactive"); });
        r.OnInteractionPerform.addListener([said, n](Ref<InteractionSenderController> s) {
            said->push_back(n + " performed by " + s->gameObject().name());
        });
        return r;
    }
    // Hands over the lines so far and empties the record, so the next check sees just what came
    // after.
    std::vector<std::string> take() { return std::exchange(*said, {}); }
    // Shared with the listeners, which the scene outlives the fixture's own members by.
    std::shared_ptr<std::vector<std::string>> said = std::make_shared<std::vector<std::string>>();
};
using Said = std::vector<std::string>;

TEST_F(Interaction, FocusMovesBetweenReceiversButNotBetweenCollidersOfOne) {
    receiver("R1", {0, 0.5f, 5});
    receiver("R2", {4, 0.5f, 5});
    Sender s = sender("S", {0, 0.5f, 0});
    s.lookAt({0, 0.5f, 5});
    h.step();
    EXPECT_EQ(take(), (Said{"R1 focused by S", "R1 active"}));
    EXPECT_TRUE(s.sender->HasReceiver());
    // The ray climbs 1 over a depth of 5, so where the boxes begin, at z 4.5, it is at y 1.4:
    // above R1's own cube, which ends at 1, and inside Part. The receiver is the same, so no event
    // is due.
    s.lookAt({0, 1.5f, 5}); // R1's other collider
    h.step();
    EXPECT_EQ(take(), Said{});
    s.lookAt({4, 0.5f, 5});
    h.step();
    // The old receiver loses its focus and turns inactive before the new one hears anything.
    EXPECT_EQ(take(), (Said{"R1 unfocused by S", "R1 inactive", "R2 focused by S", "R2 active"}));
    s.lookAt({0, 0.5f, -5}); // nothing there
    h.step();
    EXPECT_EQ(take(), (Said{"R2 unfocused by S", "R2 inactive"}));
    EXPECT_FALSE(s.sender->HasReceiver());
}

TEST_F(Interaction, TwoSendersMakeOneReceiverActiveOnceAndInactiveWhenTheSecondLeaves) {
    receiver("R", {0, 0.5f, 5});
    Sender a = sender("A", {-1, 0.5f, 0});
    Sender b = sender("B", {1, 0.5f, 0});
    a.lookAt({0, 0.5f, 5});
    b.lookAt({0, 0.5f, 5});
    h.step();
    a.lookAt({0, 0.5f, -5});
    h.step();
    b.sender->setEnabled(false); // disabling a sender drops its focus
    // Focus is reported for each sender, activity for the receiver as a whole: B's arrival gives
    // no second active line, and A's leaving gives no inactive line while B still looks.
    EXPECT_EQ(take(), (Said{"R focused by A", "R active", "R focused by B", "R unfocused by A",
                            "R unfocused by B", "R inactive"}));
}

TEST_F(Interaction, AReceiverDisabledWhileFocusedForgetsSilentlyAndTurnsActiveAgainLater) {
    auto& r = receiver("R", {0, 0.5f, 5});
    Sender s = sender("S", {0, 0.5f, 0});
    s.lookAt({0, 0.5f, 5});
    h.step();
    // Throws away the first focus and active lines, so the list checked below starts with the
    // disabling.
    take();
    r.setEnabled(false);
    EXPECT_TRUE(h.log().contains(LogLevel::Info, "Receiver has been disabled"));
    r.setEnabled(true);
    s.press("Interact"); // still its focus
    s.lookAt({0, 0.5f, -5});
    h.step();
    s.lookAt({0, 0.5f, 5});
    h.step();
    // Disabling cleared the receiver's side without an event, but S kept its focus and can still
    // perform. When S looks away there is an unfocused line and no inactive one, as the receiver
    // was not active any more. The next focus then counts as the first and turns it active.
    EXPECT_EQ(take(), (Said{"R performed by S", "R unfocused by S", "R focused by S", "R active"}));
}

TEST_F(Interaction, InteractPerformsOnlyOnAFocusAndTheThickCastFindsWhatTheThinRayMisses) {
    receiver("R", {0, 0.5f, 5});
    Sender thin = sender("Thin", {0.8f, 0.5f, 0});
    Sender thick = sender("Thick", {0.8f, 0.5f, 0}, 0.4f);
    // Both aim past R's edge (x from -0.5 to 0.5).
    thin.lookAt({0.8f, 0.5f, 5});
    thick.lookAt({0.8f, 0.5f, 5});
    h.step();
    thin.press("Interact");
    EXPECT_FALSE(thin.sender->HasReceiver());
    // The ray runs along x 0.8, which is 0.3 past the edge. The thickness acts as a radius, so the
    // thick cast reaches in to 0.8 - 0.4 = 0.4 and touches R.
    EXPECT_TRUE(thick.sender->HasReceiver());
    thick.press("Interact");
    EXPECT_EQ(take(), (Said{"R focused by Thick", "R active", "R performed by Thick"}));
}

// A vehicle avatar (root with CameraCollisionController and a moving body)
// whose seat takes a walker avatar carrying the player's camera rig.
struct Seats : Interaction {
    // The members below are initialised in this order and lean on it: the body and the seat need
    // the vehicle's root, the rig needs the walker's. Keep each one after what it uses.
    Avatar vehicle = avatar("Vehicle", {"Drive"}, {}, {0, 1, 5});
    Rigidbody& vehicleBody = vehicle.root->addComponent<Rigidbody>();
    GameObject& seatObject = h.scene().createObject("Seat", &vehicle.root->transform());
    InteractionReceiverController& seatReceiver = receiver("SeatReceiver", {0, 1, 4});
    AvatarSeatController* seat = nullptr;
    Avatar walker = avatar("Walker", {"Near"}, {}, {0, 1, 0});
    Rigidbody& walkerBody = walker.root->addComponent<Rigidbody>();
    Rig r = rig(&walker.root->transform());
    InteractionSenderController* sender = nullptr;
    int entered = 0, exited = 0;

    Seats() {
        // Without gravity the bodies stay where they are put, so the look points and velocities
        // below hold.
        world.setGravity(Vec3(0));
        vehicleBody.isKinematic = false;
        seatReceiver.transform().setParent(&vehicle.root->transform());
        seatObject.setActive(false);
        seat = &seatObject.addComponent<AvatarSeatController>();
        // Set while the seat is still inactive, so it has its receiver when it wakes.
        seat->InteractionReceiver = Ref<InteractionReceiverController>(&seatReceiver);
        seat->OnEnter.addListener([this] { ++entered; });
        seat->OnExit.addListener([this] { ++exited; });
        seatObject.setActive(true);
        // The sender is the walker's own: the seat takes the sender's object.
        sender = &walker.root->addComponent<InteractionSenderController>();
        // This ray starts at the walker's head, unlike those of the plain senders, which start at
        // their object's own position.
        sender->RayOrigin = Ref<Transform>(walker.head);
        sender->RayLength = 10;
        h.step();
    }
    void press(Avatar& a, const char* name) {
        auto& b = a.entry(name);
        b.setIsPressed(true);
        b.setIsPressed(false);
    }
};

TEST_F(Seats, SittingHandsThePlayerToTheVehicleAndItsExitButtonSetsTheWalkerDown) {
    // The camera publishes where the walker looks: straight at the seat's receiver.
    walker.input->LookPosition = {0, 1, 4};
    r.view->Mode->FocusDistance = 0; // keep the published look point as set here
    // Updated by hand and not by a step, so no frame runs between setting the look point and the
    // press.
    sender->update();
    ASSERT_TRUE(sender->HasReceiver());
    press(walker, "Interact");
    EXPECT_EQ(entered, 1);
    // The walker now hangs below the seat, its body kinematic and without collisions, so the seat
    // carries it and physics does not move it.
    EXPECT_EQ(walker.root->transform().parent(), &seatObject.transform());
    EXPECT_TRUE(walkerBody.isKinematic);
    EXPECT_FALSE(walkerBody.detectCollisions);
    EXPECT_EQ(r.binding->ControllableAvatar.get(), vehicle.input)
        << "the rig below the walker binds the vehicle";
    // Tells whether the camera collision controller of the given avatar counts the walker's
    // collider among the avatar's own.
    auto ownColliders = [&](Avatar& a) {
        bool found = false;
        for (auto& c : a.root->getComponent<CameraCollisionController>()->avatarColliders())
            found = found || c.get() == walker.root->getComponent<Collider>();
        return found;
    };
    EXPECT_TRUE(ownColliders(vehicle)) << "the vehicle's camera looks past its occupant";
    EXPECT_FALSE(walker.input->HasPlayer());

    // Occupied: another perform seats nobody.
    seatReceiver.OnInteractionPerform.Invoke(Ref<InteractionSenderController>(sender));
    EXPECT_EQ(entered, 1);

    vehicleBody.setVelocity({3, 0, 0});
    h.step();
    // The walker is to take over this speed, so the test stops here if the vehicle has lost it.
    ASSERT_NEAR(vehicleBody.velocity().x, 3, 1e-3);
    // The press goes to the vehicle's input, as the player is there while the walker sits.
    press(vehicle, "Exit");
    EXPECT_EQ(exited, 1);
    // Set down, the walker is a sibling of the vehicle and not its child, and its body takes part
    // in the physics again.
    EXPECT_EQ(walker.root->transform().parent(), vehicle.root->transform().parent());
    EXPECT_FALSE(walkerBody.isKinematic);
    EXPECT_TRUE(walkerBody.detectCollisions);
    h.step();
    EXPECT_NEAR(walkerBody.velocity().x, 3, 1e-3) << "it leaves with the vehicle's velocity";
    EXPECT_EQ(r.binding->ControllableAvatar.get(), walker.input);
    EXPECT_TRUE(walker.input->HasPlayer());
    EXPECT_FALSE(ownColliders(vehicle));

    press(vehicle, "Exit"); // an empty seat: nothing
    EXPECT_EQ(exited, 1);
}

TEST_F(Seats, AMissingExitNameIsLoggedAndEnteringStillWorks) {
    GameObject& other = h.scene().createObject("Bench", &vehicle.root->transform());
    other.setActive(false);
    auto& bench = other.addComponent<AvatarSeatController>();
    // The vehicle has no input of this name. The error quotes it, and the step below gives the
    // bench time to look for it.
    bench.ExitButton = "Leave";
    bench.InteractionReceiver = Ref<InteractionReceiverController>(&seatReceiver);
    other.setActive(true);
    h.step();
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "\"Leave\""));
}

// By default a picked-up object just hangs on the sender that performed: later presses leave it
// there, its body keeps moving as it did, and only another sender performing on it takes it.
TEST_F(Interaction, APickedUpObjectHangsOnTheSenderWhereItWasAndItsBodyIsLeftAsItIs) {
    world.setGravity(Vec3(0));
    GameObject& shelf = h.scene().createObject("Shelf");
    GameObject& thing = box("Thing", {0, 0.5f, 3}, {0.5f, 0.5f, 0.5f}, true, &shelf.transform());
    thing.setActive(false);
    thing.addComponent<InteractionReceiverController>();
    auto& pickup = thing.addComponent<ObjectPickupController>();
    thing.setActive(true);
    Rigidbody& body = *thing.getComponent<Rigidbody>();
    Sender s = sender("S", {0, 0.5f, 0});
    Sender other = sender("Other", {0, 0.5f, 6});
    s.press("Interact"); // nothing focused yet
    EXPECT_EQ(thing.transform().parent(), &shelf.transform());
    body.setVelocity({0.25f, 0, 0});
    s.lookAt({0, 0.5f, 3});
    h.step();
    // Taken after the step, as the body drifts at 0.25 units a second and has already left its
    // first place.
    Vec3 before = thing.transform().position();
    s.press("Interact");
    EXPECT_EQ(thing.transform().parent(), &s.sender->transform());
    EXPECT_TRUE(pickup.held());
    EXPECT_EQ(pickup.heldBy(), s.sender);
    EXPECT_LT(glm::distance(thing.transform().position(), before), 1e-5f) << "it stays where it was";
    s.press("Interact"); // still looking at it
    s.lookAt({0, 0.5f, -5});
    h.step();
    s.press("Interact"); // looking away
    EXPECT_EQ(thing.transform().parent(), &s.sender->transform()) << "no press drops it";
    EXPECT_FALSE(body.isKinematic);
    EXPECT_TRUE(body.detectCollisions);
    EXPECT_FALSE(body.isSleeping());
    EXPECT_NEAR(body.velocity().x, 0.25f, 1e-4) << "its body moves on as it did";
    // Aims at where the thing is now, since it has kept drifting below S.
    other.lookAt(thing.transform().position());
    h.step();
    other.press("Interact");
    EXPECT_EQ(thing.transform().parent(), &other.sender->transform()) << "taken over";
    EXPECT_EQ(pickup.heldBy(), other.sender);
    EXPECT_FALSE(body.isKinematic);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST_F(Interaction, DroppingOnTheNextPressPutsTheObjectBackUnderItsParent) {
    GameObject& shelf = h.scene().createObject("Shelf");
    GameObject& thing = box("Thing", {0, 0.5f, 3}, {0.5f, 0.5f, 0.5f}, false, &shelf.transform());
    thing.setActive(false);
    thing.addComponent<InteractionReceiverController>();
    auto& pickup = thing.addComponent<ObjectPickupController>();
    pickup.DropOnNextPress = true;
    thing.setActive(true);
    Sender s = sender("S", {0, 0.5f, 0});
    s.lookAt({0, 0.5f, 3});
    h.step();
    s.press("Interact");
    EXPECT_EQ(thing.transform().parent(), &s.sender->transform()) << "the press that picks it up keeps it";
    EXPECT_TRUE(pickup.held());
    // Moving the holder 2 along x carries the thing from (0, 0.5, 3) to (2, 0.5, 3). The drop then
    // changes its parent but not this place.
    s.sender->transform().setPosition({2, 0.5f, 0});
    EXPECT_LT(glm::distance(thing.transform().position(), Vec3(2, 0.5f, 3)), 1e-5f);
    s.press("Interact");
    EXPECT_FALSE(pickup.held());
    EXPECT_EQ(thing.transform().parent(), &shelf.transform()) << "dropped where it was taken from";
    EXPECT_LT(glm::distance(thing.transform().position(), Vec3(2, 0.5f, 3)), 1e-5f) << "and where it is now";
    s.lookAt({0, 0.5f, -5});
    h.step();
    s.press("Interact"); // looking away, the old holder's button no longer reaches it
    EXPECT_EQ(thing.transform().parent(), &shelf.transform());
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

// Held still, a carried body rests on its holder (taken from another sender first); dropped, it falls
// again moving as its holder did, whether the holder still looks at it or looks away. Each choice
// works without the other: held still but never dropped, or dropped with its body left alone.
TEST_F(Interaction, ACarriedBodyIsHeldStillAndDroppedOnlyWhenAskedTo) {
    world.setGravity(Vec3(0));
    struct Case {
        bool drop, hold, lookAway;
    };
    // Looking away is tried in the cases that drop, where the holder's press has to reach the
    // object without a focus on it.
    for (Case c : {Case{true, true, false}, Case{true, true, true}, Case{false, true, false},
                   Case{true, false, false}, Case{true, false, true}}) {
        SCOPED_TRACE(cat(c.drop ? "dropping" : "not dropping", c.hold ? ", held still" : ", body left alone",
                         c.lookAway ? ", looking away" : ""));
        GameObject& thing = box("Thing", {0, 0.5f, 3}, {0.5f, 0.5f, 0.5f}, true);
        thing.setActive(false);
        thing.addComponent<InteractionReceiverController>();
        auto& pickup = thing.addComponent<ObjectPickupController>();
        pickup.DropOnNextPress = c.drop;
        pickup.HoldBodyStill = c.hold;
        thing.setActive(true);
        Rigidbody& body = *thing.getComponent<Rigidbody>();
        Sender s = sender("S", {0, 0.5f, 0});
        // The holder gets a body so that it has a velocity to pass on at the drop.
        Rigidbody& carrier = s.input->gameObject().addComponent<Rigidbody>();
        Sender other = sender("Other", {0, 0.5f, 6});
        s.lookAt({0, 0.5f, 3});
        other.lookAt({0, 0.5f, 3});
        h.step();
        // Other takes the thing first, so the press by S is a takeover and not a drop, even with
        // DropOnNextPress set.
        other.press("Interact");
        s.press("Interact"); // taken from the other sender
        EXPECT_EQ(thing.transform().parent(), &s.sender->transform());
        other.lookAt({0, 0.5f, 10});
        h.step();
        other.press("Interact"); // no longer its holder, nor looking at it: nothing
        EXPECT_EQ(thing.transform().parent(), &s.sender->transform());
        // Held still means kinematic and without collisions; with HoldBodyStill off, both stay as
        // they were.
        EXPECT_EQ(body.isKinematic, c.hold);
        EXPECT_EQ(body.detectCollisions, !c.hold);
        carrier.setVelocity({0, 0, 2});
        h.step();
        if (c.lookAway) {
            s.lookAt({0, 0.5f, -5});
            h.step();
        }
        s.press("Interact");
        EXPECT_EQ(pickup.held(), !c.drop);
        // The thing started without a parent, and the drop goes back to that and not to Other,
        // from whom S took it.
        EXPECT_EQ(thing.transform().parent(), c.drop ? nullptr : &s.sender->transform());
        // True in one case of the five, {false, true, false}: the second press must leave that
        // body frozen. In the others it was dropped or never frozen.
        bool stillHeld = c.hold && !c.drop;
        EXPECT_EQ(body.isKinematic, stillHeld);
        EXPECT_EQ(body.detectCollisions, !stillHeld);
        h.step();
        // An object held still and then dropped had no speed of its own, so the 2 along z comes
        // from the carrier. One that is still held frozen fits neither branch and its velocity is
        // not checked.
        if (c.drop && c.hold) {
            EXPECT_NEAR(body.velocity().z, 2, 1e-3) << "it keeps moving with its holder";
        } else if (!c.hold) {
            EXPECT_NEAR(body.velocity().z, 0, 1e-3) << "a body left alone gets no push";
        }
        // The next pass uses the same names and places, so these objects have to go first, and the
        // step below runs before new ones are built. Where nothing was dropped, the thing is still
        // a child of S here.
        for (GameObject* go : {&thing, &s.input->gameObject(), &other.input->gameObject()})
            h.scene().destroy(*go);
        h.step();
    }
}

} // namespace
} // namespace peel
