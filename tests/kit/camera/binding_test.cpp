/*
 * Moves a camera rig, or an object above it, between avatars and checks what is handed over: the
 * bound input, enter and exit events, camera mode, collision controller and layout. The tests
 * build avatars with the fixture, attach a rig, reparent, and read the results straight after
 * setParent with no frame in between, so rebinding has to finish inside that call. A frame must
 * pass before the old layout is gone. Listeners go on before the rig, because binding it already
 * raises an enter event.
 */
#include <gtest/gtest.h>

#include "camera_fixture.h"

namespace peel {
namespace {

using test::CameraTest;

struct Binding : CameraTest {
    // One list shared by the listening avatars, so a test can check that the old avatar's exit
    // comes before the new one's enter.
    std::vector<std::string> heard;
    void listen(Avatar& a, const std::string& name) {
        a.input->OnPlayerEnter.addListener([this, name] { heard.push_back(name + " enter"); });
        a.input->OnPlayerExit.addListener([this, name] { heard.push_back(name + " exit"); });
    }
    GameObject& layoutTemplate(const char* name) {
        GameObject& t = h.scene().createObject(name);
        h.scene().createObject("Hub", &t.transform());
        t.transform().setPosition({0, 50, 0});
        t.setActive(false);
        return t;
    }
};

TEST_F(Binding, ReparentingTheRigHandsThePlayerOverWithItsModeAndAFreshLayout) {
    Avatar a = avatar("A", {"Near", "Far"});
    Avatar b = avatar("B", {"Shoulder", "Far"}, {}, {5, 1, 0});
    a.input->AvatarLayoutTemplate = Ref<GameObject>(&layoutTemplate("LayoutA"));
    b.input->AvatarLayoutTemplate = Ref<GameObject>(&layoutTemplate("LayoutB"));
    listen(a, "A");
    listen(b, "B");
    Rig r = rig(&a.root->transform());
    // Held as a Ref because the test looks at it again after the layout is destroyed, when a raw
    // pointer would dangle.
    Ref<GameObject> firstLayout(r.binding->avatarLayout());
    ASSERT_TRUE(firstLayout);
    EXPECT_EQ(firstLayout->name(), "LayoutA");
    EXPECT_EQ(firstLayout->transform().parent(), &r.object->transform());
    EXPECT_EQ(r.view->Collision.get(), a.root->getComponent<CameraCollisionController>());
    EXPECT_EQ(heard, (std::vector<std::string>{"A enter"}));
    // "Far" is the second mode of both avatars, so b.modes[1] below shows that the name was
    // carried over and not replaced by B's first mode.
    a.config->setActiveMode("Far");
    h.step();

    r.object->transform().setParent(&b.root->transform());
    EXPECT_EQ(r.binding->ControllableAvatar.get(), b.input);
    EXPECT_EQ(heard, (std::vector<std::string>{"A enter", "A exit", "B enter"}));
    EXPECT_FALSE(a.input->HasPlayer());
    EXPECT_TRUE(b.input->HasPlayer());
    EXPECT_EQ(b.config->activeMode(), "Far");
    EXPECT_EQ(r.view->Mode, b.modes[1]);
    EXPECT_EQ(r.view->Collision.get(), b.root->getComponent<CameraCollisionController>());
    ASSERT_NE(r.binding->avatarLayout(), nullptr);
    EXPECT_EQ(r.binding->avatarLayout()->name(), "LayoutB");
    EXPECT_FALSE(firstLayout->activeSelf());
    h.step();
    EXPECT_FALSE(firstLayout) << "the old layout is destroyed";

    // Back to A, whose modes lack nothing: its stored mode stays.
    b.config->setActiveMode("Shoulder");
    r.object->transform().setParent(&a.root->transform());
    // B was left on "Shoulder", which A lacks, so A falls back to the "Far" it had stored.
    EXPECT_EQ(a.config->activeMode(), "Far");
    EXPECT_EQ(r.view->Mode, a.modes[1]);
}

TEST_F(Binding, AModeTheNextAvatarLacksFallsBackToItsStoredModeThenItsFirst) {
    Avatar a = avatar("A", {"Near", "Far"});
    Avatar b = avatar("B", {"Wide", "Tight"});
    Rig r = rig(&a.root->transform());
    a.config->setActiveMode("Far");
    r.object->transform().setParent(&b.root->transform());
    // B lacks "Far" and has nothing stored yet, so it takes its first mode. On the second visit it
    // lacks "Near" but has "Tight" stored, and that wins over the first.
    EXPECT_EQ(b.config->activeMode(), "Wide");
    b.config->setActiveMode("Tight");
    r.object->transform().setParent(&a.root->transform());
    a.config->setActiveMode("Near");
    r.object->transform().setParent(&b.root->transform());
    EXPECT_EQ(b.config->activeMode(), "Tight");
    EXPECT_EQ(r.view->Mode, b.modes[1]);
}

TEST_F(Binding, MovingAnAncestorOfTheRigBindsTheOutermostAvatarAndBack) {
    Avatar vehicle = avatar("Vehicle", {"Drive"});
    Transform& seat = h.scene().createObject("Seat", &vehicle.root->transform()).transform();
    Avatar walker = avatar("Walker", {"Near"}, {}, {3, 1, 0});
    listen(vehicle, "Vehicle");
    listen(walker, "Walker");
    Rig r = rig(&walker.root->transform());
    heard.clear();

    // The rig's own parent stays the same here. The binding still has to notice the move higher
    // up, and it picks the vehicle because that is now the outermost avatar.
    walker.root->transform().setParent(&seat);
    EXPECT_EQ(r.binding->ControllableAvatar.get(), vehicle.input);
    EXPECT_EQ(heard, (std::vector<std::string>{"Walker exit", "Vehicle enter"}));
    EXPECT_EQ(r.view->Mode, vehicle.modes[0]);
    EXPECT_EQ(r.view->Collision.get(), vehicle.root->getComponent<CameraCollisionController>());

    // Within the same outermost avatar nothing changes.
    heard.clear();
    r.object->transform().setParent(walker.head);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(r.binding->ControllableAvatar.get(), vehicle.input);

    walker.root->transform().setParent(nullptr);
    EXPECT_EQ(r.binding->ControllableAvatar.get(), walker.input);
    EXPECT_EQ(heard, (std::vector<std::string>{"Vehicle exit", "Walker enter"}));
    EXPECT_EQ(r.view->Mode, walker.modes[0]);
}

TEST_F(Binding, AnInactiveAvatarAboveTheRigIsPassedOver) {
    Avatar outer = avatar("Outer", {"Out"});
    Avatar inner = avatar("Inner", {"In"}, {}, {0, 1, 0}, &outer.root->transform());
    // Disables the input component while its object stays active. That is enough for the search to
    // skip the outer avatar.
    outer.input->setEnabled(false);
    Rig r = rig(&inner.root->transform());
    EXPECT_EQ(r.binding->ControllableAvatar.get(), inner.input);
}

} // namespace
} // namespace peel
