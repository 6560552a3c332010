#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "support/harness.h"

namespace peel {
namespace {

class TransformTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: the harness must exist before its scene can
    // create objects, and the parent before the child that is attached to it.
    test::Harness h;
    GameObject& parent = h.scene().createObject("parent");
    GameObject& child = h.scene().createObject("child", &parent.transform());
};

TEST_F(TransformTest, WorldValuesFollowTheParent) {
    Transform& p = parent.transform();
    Transform& c = child.transform();
    p.setPosition({10, 0, 0});
    p.setRotation(math::euler(0, 90, 0));
    p.setLocalScale({2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to
    // (2, 0, 0) and lands at (12, 0, 0).
    c.setLocalPosition({0, 0, 1});
    // Forward of a parent turned 90 degrees about y is +x (clockwise looking down y).
    EXPECT_TRUE(math::approximately(c.position(), Vec3(12, 0, 0)));
    EXPECT_TRUE(math::approximately(c.forward(), Vec3(1, 0, 0)));
    EXPECT_TRUE(math::approximately(c.lossyScale(), Vec3(2)));
    // The inverse path: the offset from the parent is (0, 0, -4), which turns back to (4, 0, 0)
    // and halves to (2, 0, 0).
    c.setPosition({10, 0, -4});
    EXPECT_TRUE(math::approximately(c.localPosition(), Vec3(2, 0, 0)));
    EXPECT_TRUE(math::approximately(c.inverseTransformPoint(c.position()), Vec3(0)));
}

// A chain of four under a holder, posed in one batch (in an order that is
// not parent first, and with a bone left out) against the same poses written
// one by one: the world poses agree, and every transform whose world pose
// can have changed, below the written ones too, tells a new version.
TEST_F(TransformTest, PosesWrittenTogetherAsOneByOne) {
    auto chain = [&](const char* name) {
        std::vector<Transform*> t{&h.scene().createObject(name).transform()};
        for (int i = 0; i < 4; ++i)
            t.push_back(&h.scene().createObject(name, t.back()).transform());
        t[0]->setPosition({1, 2, 3});
        for (Transform* b : t)
            (void)b->position();
        return t;
    };
    std::vector<Transform*> batch = chain("batch"), single = chain("single");
    const Vec3 p[] = {{0, 1, 0}, {0.5f, 0, 0}, {0, 0, 2}};
    const Quat q[] = {math::euler(10, 20, 30), math::euler(0, 90, 0), Quat(2, 0, 0, 0)}; // the last not unit
    const int bones[] = {3, 1, 2}; // bone 4 is not written: it moves with 3
    std::vector<uint64_t> before;
    for (Transform* b : batch)
        before.push_back(b->version());
    std::vector<Transform::LocalPose> poses;
    for (int i = 0; i < 3; ++i) {
        poses.push_back({batch[size_t(bones[i])], p[i], q[i]});
        single[size_t(bones[i])]->setLocalPositionAndRotation(p[i], q[i]);
    }
    Transform::setLocalPoses(poses);
    for (size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(batch[i]->localRotation(), single[i]->localRotation()) << i;
        EXPECT_EQ(batch[i]->localToWorldMatrix(), single[i]->localToWorldMatrix()) << i;
        EXPECT_EQ(batch[i]->rotation(), single[i]->rotation()) << i;
        if (i == 0)
            EXPECT_EQ(batch[i]->version(), before[i]);
        else
            EXPECT_NE(batch[i]->version(), before[i]) << i;
    }
}

TEST_F(TransformTest, SettingAnAxisTurnsTheObjectOntoIt) {
    Transform& c = child.transform();
    parent.transform().setRotation(math::euler(0, 90, 0)); // world values, whatever the parent
    // (0, -1, 0) is exactly opposite the unrotated up, where the shortest turn has no unique axis;
    // (0, 1, 0) needs no turn at all.
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}, {0, 1, 0}};
    for (const Vec3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        c.setUp(d * 3.0f); // the length does not matter
        EXPECT_TRUE(math::approximately(c.up(), d));
        c.setRight(d);
        EXPECT_TRUE(math::approximately(c.right(), d));
    }
    // Up takes the shortest turn from the unrotated pose: tipped onto +x, forward stays on +z.
    c.setUp({1, 0, 0});
    EXPECT_TRUE(math::approximately(c.forward(), Vec3(0, 0, 1)));
}

TEST_F(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
    Transform& p = parent.transform();
    p.setPosition({5, 0, 0});
    GameObject& other = h.scene().createObject("other");
    other.transform().setPosition({0, 3, 0});
    child.transform().setLocalPosition({1, 0, 0});
    // With true the world position (6, 0, 0) stays, so the local one becomes (6, -3, 0) under the
    // new parent. The next call passes false and carries that local value over unchanged.
    child.transform().setParent(&other.transform(), true);
    EXPECT_TRUE(math::approximately(child.transform().position(), Vec3(6, 0, 0)));
    child.transform().setParent(&p, false);
    EXPECT_TRUE(math::approximately(child.transform().localPosition(), Vec3(6, -3, 0)));
    child.transform().setParent(nullptr);
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_EQ(h.scene().roots().back(), &child.transform());
}

TEST_F(TransformTest, CannotBecomeItsOwnAncestor) {
    parent.transform().setParent(&child.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "its own ancestor"));
}

TEST_F(TransformTest, SiblingOrderAndLookup) {
    GameObject& second = h.scene().createObject("second", &parent.transform());
    GameObject& third = h.scene().createObject("child", &parent.transform());
    EXPECT_EQ(parent.transform().findChild("child"), &child.transform()); // first match
    // The order child, second, third becomes third, child, second, which is why second ends at
    // index 2 and the name lookup now finds the other "child".
    third.transform().setSiblingIndex(0);
    EXPECT_EQ(parent.transform().child(0), &third.transform());
    EXPECT_EQ(second.transform().siblingIndex(), 2);
    EXPECT_EQ(parent.transform().findChild("child"), &third.transform());
    GameObject& deep = h.scene().createObject("deep", &second.transform());
    EXPECT_EQ(parent.transform().find("second/deep"), &deep.transform());
}

TEST_F(TransformTest, VersionChangesWithAnAncestorsMove) {
    uint64_t before = child.transform().version();
    parent.transform().setPosition({0, 1, 0});
    EXPECT_NE(child.transform().version(), before);
}

} // namespace
} // namespace peel
