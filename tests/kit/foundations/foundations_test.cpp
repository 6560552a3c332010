/*
 * Tests the kit's small building blocks: events with a lock, the data held by inspector
 * attributes, and helpers that search or move transforms. The event tests record what listeners
 * receive; the transform tests share a fixture with a five-object tree and compare the pointers
 * that lookups return. Much of the weight lies on edge cases: null, a root without a parent, paths
 * that lead nowhere and blend factors outside 0 to 1.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "kit/foundations/base_event.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/foundations/transform_extensions.h"
#include "support/harness.h"

namespace peel {
namespace {

// An event type that can be locked from outside, as derived kit events do.
struct LockableEvent : BaseEvent<int, std::string> {
    void setLocked(bool v) { Locked = v; }
};

// A call made while locked is dropped, not queued: "x" does not turn up after unlocking. Listeners
// then run in the order they were added, each with the same arguments.
TEST(BaseEvent, LockedInvokesNobodyUnlockedInvokesAllInOrder) {
    LockableEvent e;
    std::vector<std::string> calls;
    e.addListener([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
    e.addListener([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
    e.setLocked(true);
    e.Invoke(1, "x");
    EXPECT_TRUE(calls.empty());
    e.setLocked(false);
    e.Invoke(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a2y", "b2y"}));
}

// From outside, a kit event can be invoked only through Invoke, which honours
// the lock: neither the base's invoke nor a reference to the base is reachable.
template <class E>
concept InvokesPastTheLock = requires(E& e) {
    // Satisfied only if this call compiles for E, access rights included, so an inaccessible
    // invoke makes the concept false instead of breaking the build.
    e.invoke();
};
TEST(BaseEvent, TheLockCannotBeBypassed) {
    EXPECT_FALSE(InvokesPastTheLock<BaseEvent<>>);
    // Reference and pointer are both tried, since either conversion would give a caller the base's
    // own invoke, which knows nothing of the lock.
    EXPECT_FALSE((std::is_convertible_v<BaseEvent<>&, EventList<>&>));
    EXPECT_FALSE((std::is_convertible_v<BaseEvent<int>*, EventList<int>*>));
}

TEST(BaseEvent, EveryArityInvokes) {
    int total = 0;
    BaseEvent<> e0;
    BaseEvent<int> e1;
    BaseEvent<int, int> e2;
    BaseEvent<int, int, int> e3;
    BaseEvent<int, int, int, int> e4;
    e0.addListener([&] { total += 1; });
    e1.addListener([&](int a) { total += a; });
    e2.addListener([&](int a, int b) { total += a + b; });
    e3.addListener([&](int a, int b, int c) { total += a + b + c; });
    e4.addListener([&](int a, int b, int c, int d) { total += a + b + c + d; });
    e0.Invoke();
    e1.Invoke(10);
    e2.Invoke(100, 100);
    e3.Invoke(1000, 1000, 1000);
    e4.Invoke(1, 1, 1, 1);
    // The sum is 3215. Tens, hundreds and thousands each belong to one event and the units are 1 +
    // 4, so a wrong total points to the arity that failed.
    EXPECT_EQ(total, 1 + 10 + 200 + 3000 + 4);
}

TEST(InspectorAttributes, CarryTheirData) {
    MinMaxField range(-180, 180);
    EXPECT_FLOAT_EQ(range.MinLimit, -180.0f);
    EXPECT_FLOAT_EQ(range.MaxLimit, 180.0f);
    ReadOnlyField ro(true);
    EXPECT_TRUE(ro.RuntimeReadOnly);
    EXPECT_TRUE(ro.marksReadOnly());
}

// Builds Root with children A and B, and A with children A1 and A2. Members are initialised in
// declaration order, so the harness must stay first and parents must come before their children.
class TransformExtensionsTest : public ::testing::Test {
protected:
    test::Harness h;
    Scene& s = h.scene();
    GameObject& root = s.createObject("Root");
    GameObject& a = s.createObject("A", &root.transform());
    GameObject& b = s.createObject("B", &root.transform());
    GameObject& a1 = s.createObject("A1", &a.transform());
    GameObject& a2 = s.createObject("A2", &a.transform());
};

TEST_F(TransformExtensionsTest, FindByPath) {
    Transform& t = a.transform();
    struct Case {
        std::string path;
        Transform* from;
        Transform* expected;
    };
    // Paths are walked step by step: "../../B/.." from A1 passes A, Root and B and ends at Root. A
    // leading "/" makes the start irrelevant, and "/B" finds B although it is not at the top.
    // Going above Root gives nullptr.
    std::vector<Case> cases = {
        {"A1", &t, &a1.transform()},
        {"..", &t, &root.transform()},
        {"..", &root.transform(), nullptr},
        {"../B", &t, &b.transform()},
        {"../A2", &a1.transform(), &a2.transform()},
        {"../../B/..", &a1.transform(), &root.transform()},
        {"A/Missing/A1", &root.transform(), nullptr},
        {"/Root/B", &a1.transform(), &b.transform()},
        {"/B", &a1.transform(), &b.transform()},
        {"/Nowhere", &t, nullptr},
        {"A1/", &t, nullptr}, // a trailing "/" asks for a child with an empty name
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TransformExtensions::FindByPath(*c.from, c.path), c.expected);
    }
}

TEST_F(TransformExtensionsTest, TagLookupsFollowChildOrder) {
    a.setTag("first");
    b.setTag("second");
    // The order of the children decides, not the order of the tags: A is the first child with
    // either tag, although "second" is listed first.
    EXPECT_EQ(TransformExtensions::FindChildWithTag(root.transform(), {"second", "first"}), &a.transform());
    // The search covers all children of the parent, so a transform can be found as its own
    // brother. Root has no parent and gets nullptr below.
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(a.transform(), {"first"}), &a.transform());
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(a.transform(), {"second"}), &b.transform());
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(root.transform(), {"first"}), nullptr);
    EXPECT_EQ(TransformExtensions::FindChildWithTag(root.transform(), {"none"}), nullptr);
}

TEST_F(TransformExtensionsTest, DepthRootAndDirectChildComponents) {
    // Null counts as depth 0, the same as a root, so the depth alone does not tell the two apart.
    EXPECT_EQ(TransformExtensions::GetDepth(nullptr), 0);
    EXPECT_EQ(TransformExtensions::GetDepth(&root.transform()), 0);
    EXPECT_EQ(TransformExtensions::GetDepth(&a2.transform()), 2);
    // A root yields nullptr here and not itself, so callers must handle that case.
    EXPECT_EQ(TransformExtensions::FindRootParent(root.transform()), nullptr);
    EXPECT_EQ(TransformExtensions::FindRootParent(a2.transform()), &root.transform());
    struct Probe : Component {};
    a1.addComponent<Probe>();
    // A1 is a grandchild of Root, so the search from Root misses the probe and the one from A
    // finds it.
    EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<Probe>(root.transform()), nullptr);
    EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<Probe>(a.transform()),
              a1.getComponent<Probe>());
}

TEST_F(TransformExtensionsTest, FollowToTarget) {
    Transform& t = a1.transform();
    Transform& target = b.transform();
    target.setPosition({10, 0, 0});
    target.setRotation(math::euler(0, 90, 0));
    // The factor is held within 0 to 1. Unclamped, -1 would move A1 to x = -10, and the later 2
    // would carry it from 5 to 15 instead of stopping at 10.
    TransformExtensions::FollowToTarget(t, target, -1, true);
    EXPECT_TRUE(math::approximately(t.position(), Vec3(0)));
    TransformExtensions::FollowToTarget(t, target, 0.5f, true);
    EXPECT_TRUE(math::approximately(t.position(), Vec3(5, 0, 0)));
    EXPECT_TRUE(math::approximately(t.rotation(), math::euler(0, 45, 0)));
    TransformExtensions::FollowToTarget(t, target, 2, true);
    EXPECT_TRUE(math::approximately(t.position(), target.position()));
    EXPECT_TRUE(math::approximately(t.rotation(), target.rotation()));
    // Local space works on values relative to each parent.
    a2.transform().setLocalPosition({0, 0, 0});
    TransformExtensions::FollowToTarget(a2.transform(), target, 1, false);
    EXPECT_TRUE(math::approximately(a2.transform().localPosition(), Vec3(10, 0, 0)));
}

} // namespace
} // namespace peel
