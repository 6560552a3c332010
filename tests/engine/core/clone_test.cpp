/*
 * Instantiates small object trees and compares each copy with its original through reflected
 * fields. References to objects inside the copied tree must point at their counterparts in the
 * copy, while references leading out of it stay as they were. Records held by shared pointer are
 * duplicated too, once per record, so sharing and loops keep their shape. The component types here
 * exist only to hold such links, and their reflection entries tell the cloner which members to
 * carry over.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/reflect/reflect.h"
#include "support/harness.h"

namespace peel {
namespace {

// awake() notes the speed it finds, which reveals whether the fields were filled before or after
// the hook ran. awakeSeen isn't registered for reflection, so the value in a copy comes from the
// copy's own awake().
struct Linker : Component {
    Ref<GameObject> targetObject;
    Ref<Linker> partner;
    Ref<GameObject> outside;
    std::vector<Ref<Transform>> chain;
    float speed = 1;
    int awakeSeen = -1;
    int hidden = 0;
    void awake() override { awakeSeen = int(speed); }
};

// hidden is registered with stored() instead of field(), and the clone test expects it to be
// copied all the same.
PEEL_REFLECT(Linker, "CloneTestLinker") {
    type.base<Component>()
        .field("targetObject", &Linker::targetObject)
        .field("partner", &Linker::partner)
        .field("outside", &Linker::outside)
        .field("chain", &Linker::chain)
        .field("speed", &Linker::speed)
        .stored("hidden", &Linker::hidden);
}

TEST(Clone, DeepCopiesAndRemapsInternalReferences) {
    test::Harness h;
    Scene& s = h.scene();
    GameObject& elsewhere = s.createObject("elsewhere");
    GameObject& root = s.createObject("root");
    root.setTag("spirel");
    root.transform().setLocalPosition({1, 2, 3});
    GameObject& child = s.createObject("child", &root.transform());
    child.setActive(false);
    auto& a = root.addComponent<Linker>();
    auto& b = child.addComponent<Linker>();
    // The links run from the root to its child, to a component on that child, and to an object
    // outside the tree. The chain mixes both kinds, so each element of a vector has to be remapped
    // or kept on its own.
    a.targetObject = child;
    a.partner = b;
    a.outside = elsewhere;
    a.chain = {Ref<Transform>(child.transform()), Ref<Transform>(elsewhere.transform())};
    // Set after the component was added and different from the default of 1, so a 7 seen by the
    // copy's awake() can only be the copied value.
    a.speed = 7;
    a.hidden = 42;

    GameObject& copy = s.instantiate(root);
    auto* ca = copy.getComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    ASSERT_EQ(copy.transform().childCount(), 1);
    GameObject& copyChild = copy.transform().child(0)->gameObject();
    EXPECT_EQ(copy.tag(), "spirel");
    EXPECT_EQ(copy.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(copyChild.activeSelf());
    EXPECT_EQ(ca->targetObject.get(), &copyChild);
    EXPECT_EQ(ca->partner.get(), copyChild.getComponent<Linker>());
    EXPECT_EQ(ca->outside.get(), &elsewhere); // outside the original: kept
    ASSERT_EQ(ca->chain.size(), 2u);
    EXPECT_EQ(ca->chain[0].get(), &copyChild.transform());
    EXPECT_EQ(ca->chain[1].get(), &elsewhere.transform());
    EXPECT_EQ(ca->hidden, 42);
    EXPECT_EQ(ca->awakeSeen, 7);             // fields are in place before the creation hook
    EXPECT_EQ(a.targetObject.get(), &child); // the original is untouched
}

TEST(Clone, PlacesTheCopyUnderAParentAtAPose) {
    test::Harness h;
    GameObject& original = h.scene().createObject("o");
    GameObject& holder = h.scene().createObject("holder");
    holder.transform().setPosition({10, 0, 0});
    // The pose is in world space, not relative to the parent. With the holder at x = 10, the
    // copy's local position has to become (-10, 5, 0) for it to stand at (0, 5, 0).
    GameObject& copy =
        h.scene().instantiate(original, Vec3(0, 5, 0), math::euler(0, 90, 0), &holder.transform());
    EXPECT_EQ(copy.transform().parent(), &holder.transform());
    EXPECT_TRUE(math::approximately(copy.transform().position(), Vec3(0, 5, 0)));
    EXPECT_TRUE(math::approximately(copy.transform().eulerAngles(), Vec3(0, 90, 0)));
}

// A record shared by reference, as an input value that a device writes and
// an avatar reads.
struct Pad {
    float value = 0;
    std::shared_ptr<Pad> next;
};
PEEL_REFLECT(Pad, "CloneTestPad") {
    type.field("value", &Pad::value).field("next", &Pad::next);
}

// One component names a record directly and another names it through a vector, so sharing is
// tested across components, objects and container kinds.
struct PadUser : Component {
    std::shared_ptr<Pad> writes;
    std::vector<std::shared_ptr<Pad>> reads;
};
PEEL_REFLECT(PadUser, "CloneTestPadUser") {
    type.base<Component>().field("writes", &PadUser::writes).field("reads", &PadUser::reads);
}

TEST(Clone, SharedRecordsStaySharedAndBelongToTheCopy) {
    test::Harness h;
    Scene& s = h.scene();
    GameObject& root = s.createObject("layout");
    GameObject& child = s.createObject("device", &root.transform());
    auto pad = std::make_shared<Pad>();
    pad->value = 0.5f;
    // A cloner that copied this record by simply following its pointers would never finish; it has
    // to recognise a record it has already begun.
    pad->next = pad; // a record that refers to itself
    auto other = std::make_shared<Pad>();
    auto& producer = child.addComponent<PadUser>();
    producer.writes = pad;
    auto& consumer = root.addComponent<PadUser>();
    // The same record appears first and last with a different one between, so the copy must hold
    // two distinct records in three slots.
    consumer.reads = {pad, other, pad};

    GameObject& copy = s.instantiate(root);
    auto* cc = copy.getComponent<PadUser>();
    auto* cp = copy.transform().child(0)->gameObject().getComponent<PadUser>();
    ASSERT_TRUE(cc && cp && cp->writes);
    ASSERT_EQ(cc->reads.size(), 3u);
    // One record in the original is one record in the copy, wherever it is named from.
    EXPECT_EQ(cp->writes, cc->reads[0]);
    EXPECT_EQ(cc->reads[0], cc->reads[2]);
    EXPECT_EQ(cp->writes->next, cp->writes);
    EXPECT_NE(cc->reads[1], cc->reads[0]);
    // The copy's records are its own: a second layout does not drive the first.
    EXPECT_NE(cp->writes, pad);
    EXPECT_NE(cc->reads[1], other);
    EXPECT_EQ(cp->writes->value, 0.5f);
    // Breaking the original's loop leaves nothing behind.
    pad->next.reset();
    // The copy has a loop of its own. Shared pointers in a ring keep each other's count above
    // zero, so it needs a separate reset to be freed.
    cp->writes->next.reset();
}

} // namespace
} // namespace peel
