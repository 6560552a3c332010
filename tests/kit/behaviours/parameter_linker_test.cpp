/*
 * Drives a linker that copies members between components, from a source found by path, type and
 * name to a target found the same way. The probe component offers fields and properties of many
 * types, and the fixture hangs one source and one target below the linker's object. Tests fill in
 * the links, let start or a frame resolve them, then change the source and look at the target
 * after further frames. Much of what is checked turns on the difference between resolving, which
 * happens at start and on parent changes, and copying, which happens on each update.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/behaviours/parameter_linker_controller.h"
#include "support/physics_test.h"

namespace peel::test {

// Members of every kind a link can read or write.
class LinkProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{0};
    // Empty until a test sets it, which is what makes a chain through it break.
    Ref<Component> held;
    float Level = 0; // a field and a property of one name: the field is written

    // Backs both the "Level" and the "Rate" property. Since the name "Level" leads to the field, a
    // link reaches this value through "Rate".
    float levelProperty = 0;
    // Reached through the "Text" property only; it is not registered as a field.
    std::string text;
    const std::string& Text() const { return text; }
    void setText(std::string t) { text = std::move(t); }
    // Registered without a setter, so a link can read it but not write it.
    int Doubled() const { return count * 2; }
};

// "Level" is registered twice on purpose, once as a field and once as a property with other
// storage, so a test can tell which of the two was written.
PEEL_REFLECT(LinkProbe, "LinkProbe") {
    type.base<Component>()
        .field("flag", &LinkProbe::flag)
        .field("count", &LinkProbe::count)
        .field("speed", &LinkProbe::speed)
        .field("label", &LinkProbe::label)
        .field("offset", &LinkProbe::offset)
        .field("held", &LinkProbe::held)
        .field("Level", &LinkProbe::Level)
        .property(
            "Level", [](const LinkProbe& p) { return p.levelProperty; },
            [](LinkProbe& p, float v) { p.levelProperty = v; })
        .property(
            "Rate", [](const LinkProbe& p) { return p.levelProperty; },
            [](LinkProbe& p, float v) { p.levelProperty = v; })
        .property("Text", &LinkProbe::Text, &LinkProbe::setText)
        .property("Doubled", &LinkProbe::Doubled);
}

namespace {

using Link = ParameterLinkerController::ParameterLink;

// Leaves the link's name and its entry points at their defaults; tests that need others set them
// afterwards.
Link link(const std::string& sourcePath, const std::string& sourceType, const std::string& sourceName,
          const std::string& targetPath, const std::string& targetType, const std::string& targetName) {
    Link l;
    l.SourceObjectPath = sourcePath;
    l.SourceComponentType = sourceType;
    l.SourceParameterName = sourceName;
    l.TargetObjectPath = targetPath;
    l.TargetComponentType = targetType;
    l.TargetParameterName = targetName;
    return l;
}

// A linker with a source and a target object below it.
class Linker : public PhysicsTest {
protected:
    // Source and Target are children of Root, which also holds the linker, so the plain paths
    // "Source" and "Target" resolve from there.
    Linker()
        : root(h.scene().createObject("Root")), source(h.scene().createObject("Source", &root.transform())),
          target(h.scene().createObject("Target", &root.transform())),
          linker(root.addComponent<ParameterLinkerController>()), from(source.addComponent<LinkProbe>()),
          to(target.addComponent<LinkProbe>()) {}

    // The returned reference is for adjusting the new link at once; adding another link may move
    // the stored ones.
    Link& add(const std::string& sourceName, const std::string& targetName) {
        linker.Links.push_back(link("Source", "LinkProbe", sourceName, "Target", "LinkProbe", targetName));
        return linker.Links.back();
    }

    // Members are initialised in this order, not in that of the initialiser list: root must come
    // before its children, and the objects before their components.
    GameObject& root;
    GameObject& source;
    GameObject& target;
    ParameterLinkerController& linker;
    LinkProbe& from;
    LinkProbe& to;
};

// What a target member reads after one copy, or nothing when it was not written.
struct Row {
    const char* name;
    // Puts the input into the source probe. It must set the member that `from` reads, since the
    // source is not reset between rows.
    std::function<void(LinkProbe&)> set;
    const char* from;
    const char* to;
    // Holds the type expected as well as the value, such as Value(1) for an integer and
    // Value(1.0f) for a float.
    std::optional<Value> expected; // none: the target keeps its marker value
};

TEST_F(Linker, ConvertsEveryPairOfBoolIntegerFloatAndText) {
    // Each helper returns a setter that captures its value by copy, so the rows can keep it after
    // the helper has returned.
    auto b = [](bool v) { return [v](LinkProbe& p) { p.flag = v; }; };
    auto i = [](int v) { return [v](LinkProbe& p) { p.count = v; }; };
    auto f = [](float v) { return [v](LinkProbe& p) { p.speed = v; }; };
    auto s = [](const char* v) { return [v](LinkProbe& p) { p.label = v; }; };
    // Floats round to the nearest integer and ties go to the even one: 2.5 gives 2, 3.5 gives 4,
    // -2.5 gives -2. Text that does not parse in full, such as "4.5" for an integer, leaves the
    // target untouched rather than writing zero.
    const Row rows[] = {
        {"bool to bool", b(true), "flag", "flag", Value(true)},
        {"bool to integer", b(true), "flag", "count", Value(1)},
        {"false to integer", b(false), "flag", "count", Value(0)},
        {"bool to float", b(true), "flag", "speed", Value(1.0f)},
        {"bool to text", b(true), "flag", "label", Value("True")},
        {"false to text", b(false), "flag", "label", Value("False")},
        {"integer to bool", i(5), "count", "flag", Value(true)},
        {"zero to bool", i(0), "count", "flag", Value(false)},
        {"integer to integer", i(-7), "count", "count", Value(-7)},
        {"integer to float", i(7), "count", "speed", Value(7.0f)},
        {"integer to text", i(-12), "count", "label", Value("-12")},
        {"float to bool", f(0.25f), "speed", "flag", Value(true)},
        {"zero float to bool", f(0), "speed", "flag", Value(false)},
        {"2.5 to integer, halves to even", f(2.5f), "speed", "count", Value(2)},
        {"3.5 to integer", f(3.5f), "speed", "count", Value(4)},
        {"-2.5 to integer", f(-2.5f), "speed", "count", Value(-2)},
        {"2.6 to integer", f(2.6f), "speed", "count", Value(3)},
        {"float to float", f(1.25f), "speed", "speed", Value(1.25f)},
        {"float to text, two decimals", f(0.5f), "speed", "label", Value("0.50")},
        {"float into a text property", f(1.0f / 3), "speed", "Text", Value("0.33")},
        {"text to bool, case and blanks ignored", s(" tRuE "), "label", "flag", Value(true)},
        {"text false to bool", s("False"), "label", "flag", Value(false)},
        {"other text to bool fails", s("yes"), "label", "flag", std::nullopt},
        {"text to integer", s("42"), "label", "count", Value(42)},
        {"non-integer text fails", s("4.5"), "label", "count", std::nullopt},
        {"text to float", s("2.75"), "label", "speed", Value(2.75f)},
        {"non-number text fails", s("fast"), "label", "speed", std::nullopt},
        {"text to text", s("hello"), "label", "label", Value("hello")},
        {"vector to vector",
         [](LinkProbe& p) {
             p.offset = {1, 2, 3};
         },
         "offset", "offset", Value(Vec3(1, 2, 3))},
        {"vector to float fails",
         [](LinkProbe& p) {
             p.offset = {1, 2, 3};
         },
         "offset", "speed", std::nullopt},
        {"vector to text fails",
         [](LinkProbe& p) {
             p.offset = {1, 2, 3};
         },
         "offset", "label", std::nullopt},
        {"integer from a read-only property", i(4), "Doubled", "count", Value(8)},
        {"float into a float property", f(1.5f), "speed", "Rate", Value(1.5f)},
        {"integer into a float property", i(3), "count", "Rate", Value(3.0f)},
        {"into a read-only property: nothing", i(4), "count", "Doubled", std::nullopt},
    };
    const TypeInfo* type = TypeRegistry::find("LinkProbe");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Rows share one linker, so the previous row's link has to go or it would write to the
        // target as well.
        linker.Links.clear();
        add(r.from, r.to);
        // Markers that no conversion produces.
        to.flag = true;
        to.count = 99;
        to.speed = 99;
        to.label = "marker";
        to.text = "marker";
        to.offset = Vec3(9);
        to.levelProperty = 99;
        // Read back through reflection after the markers are set, so a row that expects no write
        // compares with the very value the member held before the copy. The field is looked up
        // first, as the linker does for a name that is both.
        Value marker = type->findField(r.to) ? type->findField(r.to)->get(static_cast<Object*>(&to))
                                             : type->findProperty(r.to)->get(static_cast<Object*>(&to));
        r.set(from);
        // Called directly instead of stepping the scene: start resolves the new link and update
        // makes exactly one copy.
        linker.start();
        linker.update();
        const FieldInfo* field = type->findField(r.to);
        Value got = field ? field->get(static_cast<Object*>(&to))
                          : type->findProperty(r.to)->get(static_cast<Object*>(&to));
        EXPECT_EQ(got, r.expected ? *r.expected : marker) << got.toString();
    }
}

TEST_F(Linker, CopiesEveryFrameInLinkOrderAndWritesTheFieldOfANameThatIsBoth) {
    // The order matters: this link fills Level before the next one reads it. Swapped, count would
    // lag one frame behind.
    add("speed", "Level");
    add("Level", "count"); // reads the target's field written by the first link, the same frame
    // Turns the link into one from Target to Target, so it reads what the first link has just
    // written.
    linker.Links.back().SourceObjectPath = "Target";
    from.speed = 3.4f;
    h.step();
    EXPECT_FLOAT_EQ(to.Level, 3.4f);
    EXPECT_EQ(to.levelProperty, 0);
    // 3.4 rounds to 3, and only the field took the value; the property's storage is still 0.
    EXPECT_EQ(to.count, 3);
    from.speed = 5.5f;
    h.step();
    EXPECT_FLOAT_EQ(to.Level, 5.5f);
    // 5.5 is a tie and goes to the even 6.
    EXPECT_EQ(to.count, 6);
}

TEST_F(Linker, MissingPiecesLeaveTheLinkInactiveAndAreSaidOnce) {
    struct Case {
        const char* name;
        Link l;
        const char* said; // the missing piece, as the warning names it
    };
    // Each link has one broken piece and is otherwise valid. "held" is empty here, so the chain
    // through it has a known first member but no object behind it.
    const Case cases[] = {
        {"missing source child", link("Nobody", "LinkProbe", "speed", "Target", "LinkProbe", "speed"),
         "the source resolves to nothing: no object at the path \"Nobody\""},
        {"missing component", link("Source", "Rigidbody", "velocity", "Target", "LinkProbe", "speed"),
         "\"Source\" has no component \"Rigidbody\""},
        {"missing member", link("Source", "LinkProbe", "nothing", "Target", "LinkProbe", "speed"),
         "LinkProbe has no member \"nothing\""},
        {"broken chain", link("Source", "LinkProbe", "held.transform", "Target", "LinkProbe", "offset"),
         "\"held.transform\" of LinkProbe reaches an empty value"},
        {"missing target child", link("Source", "LinkProbe", "speed", "Target/Deeper", "LinkProbe", "speed"),
         "the target resolves to nothing: no object at the path \"Target/Deeper\""},
        {"missing target member", link("Source", "LinkProbe", "speed", "Target", "LinkProbe", "Sped"),
         "LinkProbe has no member \"Sped\" (did you mean \"speed\"?)"},
    };
    // Differs from the 7 put into the target, so a copy that went through by mistake would show.
    from.speed = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linker.Links = {c.l};
        linker.Links[0].name = "probe link";
        to.speed = 7;
        to.offset = Vec3(7);
        // Cleared for each case, because the check below counts the lines of this case alone.
        h.log().clear();
        // Start resolves and warns; the two frames after it must stay silent although the link is
        // still broken.
        linker.start();
        h.step(2);
        linker.onTransformParentChanged(); // resolved again: not said again
        EXPECT_EQ(to.speed, 7);
        EXPECT_EQ(to.offset, Vec3(7));
        // An ASSERT, since front() on an empty list would be undefined behaviour.
        ASSERT_EQ(h.log().lines().size(), 1u);
        const std::string& line = h.log().lines().front().text;
        // The warning has to lead a reader to the linker, to the link by its name, and to the
        // piece that is missing.
        EXPECT_NE(line.find("ParameterLinkerController on \""), std::string::npos) << line;
        EXPECT_NE(line.find("link \"probe link\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
}

TEST_F(Linker, ChainsFollowSharedObjectsLiveAndCopiedValuesAsTheyWere) {
    Rigidbody& body = source.addComponent<Rigidbody>();
    source.addComponent<BoxCollider>();
    // Without gravity the velocity and the height change only where the test changes them.
    body.useGravity = false;
    // A length of 5, from 3 and 4, so magnitude gives a round number to compare.
    body.setVelocity({3, 4, 0});
    from.held = Ref<Component>(body);
    add("transform.position", "offset"); // through a transform: live
    // Velocity is a vector value, so magnitude is taken from a copy made while resolving, unlike a
    // position reached directly through the transform.
    linker.Links.push_back(link("Source", "Rigidbody", "velocity.magnitude", "Target", "LinkProbe", "speed"));
    add("held.transform.position.y", "count"); // a vector at the end of a chain: a copy
    source.transform().setPosition({0, 2, 0});
    // The first step resolves the links, so the velocity and height set above are the ones the
    // copies keep.
    h.step();
    EXPECT_EQ(to.count, 2);
    EXPECT_FLOAT_EQ(to.speed, 5);
    // The length is now 12, which the second link must not see. The motion is along z, so physics
    // leaves the height at the 7 set next.
    body.setVelocity({0, 0, 12});
    source.transform().setPosition({0, 7, 0});
    h.step();
    EXPECT_NEAR(to.offset.y, 7, 1e-4); // the transform is shared: its position reads live
    EXPECT_FLOAT_EQ(to.speed, 5);      // the velocity was copied when the link resolved
    EXPECT_EQ(to.count, 2);            // so was the position the third link reached
}

TEST_F(Linker, APathBrokenByReParentingStopsTheLinkAndAMendedOneResumes) {
    // These paths climb to the parent of Root first, so they hold only while Source and Target are
    // Root's siblings.
    linker.Links.push_back(link("../Source", "LinkProbe", "speed", "../Target", "LinkProbe", "speed"));
    GameObject& scene = h.scene().createObject("Scene");
    source.transform().setParent(&scene.transform());
    target.transform().setParent(&scene.transform());
    GameObject& holder = h.scene().createObject("Holder", &scene.transform());
    root.transform().setParent(&holder.transform());
    // From Holder/Root, "../Source" is Holder's child: none. Move Root up beside them.
    root.transform().setParent(&scene.transform());
    from.speed = 1;
    // Root, Source and Target are all children of Scene at this point, so both paths resolve.
    h.step();
    EXPECT_EQ(to.speed, 1);

    // Moving Root itself resolves the link again at once. Holder has no child named Source, so the
    // link goes inactive and the 2 below is not copied.
    root.transform().setParent(&holder.transform());
    from.speed = 2;
    h.step();
    EXPECT_EQ(to.speed, 1); // broken: the path no longer reaches Source

    // Moving another object does not re-resolve, and a resolved link keeps its holders.
    root.transform().setParent(&scene.transform());
    // Root's return has just resolved the link while Source was still beside it. Source then
    // leaves, but nothing above Root moved, so the link keeps the component it found and 3 still
    // arrives.
    source.transform().setParent(&holder.transform());
    from.speed = 3;
    h.step();
    EXPECT_EQ(to.speed, 3);

    // An ancestor's move re-resolves as well: Source is no longer beside Root.
    GameObject& outer = h.scene().createObject("Outer");
    // Scene is Root's parent, so this counts as a parent change for the linker too. "../Source" is
    // looked up afresh, finds nothing since Source sits under Holder, and the target stays at 3.
    scene.transform().setParent(&outer.transform());
    from.speed = 4;
    h.step();
    EXPECT_EQ(to.speed, 3);
}

TEST_F(Linker, AGoneHolderStopsTheLinkWithoutHarm) {
    add("speed", "speed");
    from.speed = 1;
    h.step();
    EXPECT_EQ(to.speed, 1);
    // The source goes first and the target later, so the link runs with one end gone and then with
    // both. From here on `source` and `from` must not be used.
    h.scene().destroy(source);
    h.step(2);
    h.scene().destroy(target);
    h.step(2);
    // Only errors are counted; a warning about the lost link would not fail the test.
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

class LinkerAnimator : public Linker {
protected:
    // The base fixture is built first, so target exists by the time the animator is added to it.
    LinkerAnimator() : animator(target.addComponent<Animator>()) {
        animator.addParameter("Walk", AnimatorParameterType::Float);
        animator.addParameter("Stage", AnimatorParameterType::Int);
        animator.addParameter("Grounded", AnimatorParameterType::Bool);
        // Shares its name with a member of Animator itself, which lets a test see which of the two
        // a link picks.
        animator.addParameter("speed", AnimatorParameterType::Trigger);
    }
    Link& toAnimator(const std::string& sourceName, const std::string& parameter) {
        linker.Links.push_back(link("Source", "LinkProbe", sourceName, "Target", "Animator", parameter));
        return linker.Links.back();
    }
    Animator& animator;
};

TEST_F(LinkerAnimator, ParametersConvertAndATriggerIsTreatedAsAComponent) {
    using K = Link::AnimatorParameterType;
    // With flag true, count 3 and speed 0.5, the first three links give Stage 1, Walk 3.0 and
    // Grounded true, each converted to the parameter's own type.
    toAnimator("flag", "Stage");
    toAnimator("count", "Walk");
    toAnimator("speed", "Grounded");
    toAnimator("count", "speed"); // the trigger: the animator's own "speed" member is written
    // Reads Walk back in the same frame. It comes after the link that writes Walk, so the label
    // shows 3 and not the parameter's initial value.
    linker.Links.push_back(link("Target", "Animator", "Walk", "Target", "LinkProbe", "label"));
    from.flag = true;
    from.count = 3;
    from.speed = 0.5f;
    h.step();
    // The kinds are known only once the links are resolved, hence the step before. None means that
    // the name was not treated as a parameter, as happens for the trigger.
    EXPECT_EQ(linker.Links[0].TargetAnimatorParameterType(), K::Integer);
    EXPECT_EQ(linker.Links[1].TargetAnimatorParameterType(), K::Float);
    EXPECT_EQ(linker.Links[2].TargetAnimatorParameterType(), K::Boolean);
    EXPECT_EQ(linker.Links[3].TargetAnimatorParameterType(), K::None);
    EXPECT_EQ(linker.Links[4].SourceAnimatorParameterType(), K::Float);
    EXPECT_EQ(animator.getInteger("Stage"), 1);
    EXPECT_EQ(animator.getFloat("Walk"), 3);
    EXPECT_TRUE(animator.getBool("Grounded"));
    EXPECT_EQ(animator.speed, 3);
    EXPECT_EQ(to.label, "3.00");
    // A second frame with false shows that the parameter is written again and not just set once.
    from.flag = false;
    h.step();
    EXPECT_EQ(animator.getInteger("Stage"), 0);
}

TEST_F(Linker, ACustomEntryPointStartsPathsAtTheComponentItHolds) {
    GameObject& avatar = h.scene().createObject("Avatar");
    GameObject& body = h.scene().createObject("Body", &avatar.transform());
    auto& bodyProbe = body.addComponent<LinkProbe>();
    auto& avatarProbe = avatar.addComponent<LinkProbe>();
    GameObject& binding = h.scene().createObject("Binding");
    auto& bindingProbe = binding.addComponent<LinkProbe>();
    // The binding points to the probe on Avatar, so the custom entry is Avatar's transform, not
    // the object that holds the binding.
    bindingProbe.held = Ref<Component>(avatarProbe);
    linker.CustomEntryComponent = Ref<Component>(bindingProbe);
    linker.CustomEntryParameter = "held";
    Link& l = add("speed", "speed");
    // "Body" exists below Avatar and not below Root, so the value can arrive only if the source
    // path starts at the custom entry. The target path keeps its default start and still finds
    // Target below Root.
    l.SourceObjectPath = "Body";
    l.SourceEntryPoint = Link::EntryPointMode::CustomEntryPoint;
    bodyProbe.speed = 8;
    h.step();
    EXPECT_EQ(linker.customEntry(), &avatar.transform());
    EXPECT_EQ(to.speed, 8);
}

TEST_F(Linker, ACustomEntryParameterThatHoldsNoComponentIsReported) {
    GameObject& binding = h.scene().createObject("Binding");
    auto& bindingProbe = binding.addComponent<LinkProbe>();
    linker.CustomEntryComponent = Ref<Component>(bindingProbe);
    // Three ways to hold no component: an empty reference, a float, and a name that does not
    // exist. They share one warning text, and it is given although the linker has no links.
    for (const char* name : {"held", "speed", "nothing"}) {
        SCOPED_TRACE(name);
        linker.CustomEntryParameter = name;
        h.log().clear();
        // Starting again reads the parameter afresh, so a new name needs no new linker.
        linker.start();
        EXPECT_EQ(linker.customEntry(), nullptr);
        EXPECT_TRUE(h.log().contains(LogLevel::Warning,
                                     std::string("ParameterLinkerController on 'Root': "
                                                 "CustomEntryParameter '") +
                                         name + "' of LinkProbe on 'Binding' names no field or property"));
    }
}

TEST_F(Linker, LinksComeFromSceneFilesAndSurviveClones) {
    auto r = load(R"({"objects": [
      {"id": "rig", "name": "Rig", "components": [{"type": "ParameterLinkerController", "fields": {"Links": [
        {"name": "health to label", "SourceObjectPath": "Hp", "SourceComponentType": "LinkProbe",
         "SourceParameterName": "speed", "TargetObjectPath": "Label", "TargetComponentType": "LinkProbe",
         "TargetParameterName": "Text", "TargetEntryPoint": "ThisTransform"}]}}],
       "children": [{"name": "Hp", "components": [{"type": "LinkProbe", "fields": {"speed": 42}}]},
                    {"name": "Label", "components": [{"type": "LinkProbe"}]}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    // Cloned before the first frame, so the original and the clone each resolve their links on
    // their own children.
    GameObject& clone = h.scene().instantiate(*find("Rig"));
    h.step();
    // The float 42 goes into a text property, hence the two decimals.
    EXPECT_EQ(find("Rig/Label")->getComponent<LinkProbe>()->text, "42.00");
    // Child 0 is Hp and child 1 is Label, in file order. Only the clone's label may follow this
    // change; if the original moved too, the clone's link would be writing to the wrong object.
    clone.transform().child(0)->gameObject().getComponent<LinkProbe>()->speed = 7;
    h.step();
    EXPECT_EQ(clone.transform().child(1)->gameObject().getComponent<LinkProbe>()->text, "7.00");
    EXPECT_EQ(find("Rig/Label")->getComponent<LinkProbe>()->text, "42.00");
}

} // namespace
} // namespace peel::test
