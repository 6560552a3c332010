/*
 * Feeds short JSON scene texts to the scene reader and checks the objects, components and error
 * messages that come out. A typical test loads a text, asserts that it was accepted, then finds
 * components by object name and compares their fields. Some go on to fire events, destroy an
 * asset, clone a template or step the frame, and read the shared call log or mesh load counter to
 * see what ran. Refused texts are checked for their messages or for leaving no objects behind.
 */
#include <glm/gtc/epsilon.hpp>

#include "engine/reflect/listener_method.h"
#include "scene_fixture.h"

namespace peel::scenetest {
namespace {

// Compares rotations, not components: q and -q turn the same way but have a dot product of -1,
// which the absolute value folds back to 1. For unit quaternions the dot is the cosine of half the
// angle between them, so 0.9999 lets about 1.6 degrees through.
bool near(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

// Object p gives each kind of field its plain form; q gives other forms of some of them, such as a
// hex colour, a four-number rotation, an enum as a number, and null.
TEST_F(SceneTest, SetsEveryKindOfValue) {
    auto r = load(R"({"objects": [
      {"id": "p", "components": [{"type": "TestProbe", "fields": {
        "flag": true, "count": 7, "speed": 2.5, "label": "hello",
        "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
        "turn": [0, 90, 0], "tint": [1, 0.5, 0], "mood": "Angry",
        "numbers": [3, 1, 2], "stats": {"hp": 3}, "statList": [{"speed": 4}, {}],
        "settings": {"level": 4}, "mesh": {"asset": "meshes/cube.obj"},
        "specialMesh": {"asset": "meshes/special"}, "anything": 12,
        "secret": 9, "Power": 11}}]},
      {"id": "q", "components": [{"type": "TestProbe", "fields": {
        "tint": "#ff000080", "turn": [0, 0, 0.7071068, 0.7071068], "mood": 5, "count": 3.0,
        "anything": [true, "x", 1.5], "settings": null, "mesh": null}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    auto* p = componentOf<TestProbe>("p");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->v2, Vec2(1, 2));
    EXPECT_EQ(p->v3, Vec3(1, 2, 3));
    EXPECT_EQ(p->v4, Vec4(1, 2, 3, 4));
    EXPECT_TRUE(near(p->turn, math::euler(Vec3(0, 90, 0))));
    EXPECT_EQ(p->tint, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(p->mood, Mood::Angry);
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    // Records keep the defaults of the members the file leaves out.
    EXPECT_EQ(p->stats.hp, 3);
    EXPECT_FLOAT_EQ(p->stats.speed, 1);
    ASSERT_EQ(p->statList.size(), 2u);
    EXPECT_FLOAT_EQ(p->statList[0].speed, 4);
    EXPECT_EQ(p->statList[0].hp, 10);
    EXPECT_EQ(p->statList[1].hp, 10);
    ASSERT_TRUE(p->settings);
    EXPECT_EQ(p->settings->level, 4);
    EXPECT_EQ(p->settings->title, "none");
    ASSERT_TRUE(p->mesh);
    EXPECT_EQ(p->mesh->path, "meshes/cube.obj");
    // The asset keeps its path as written, extension included, while its name is the last part
    // without folder or extension: meshes/cube.obj gives cube.
    EXPECT_EQ(p->mesh->name, "cube");
    ASSERT_TRUE(p->specialMesh);
    EXPECT_EQ(p->anything, Value(12));
    EXPECT_EQ(p->secret(), 9);
    EXPECT_EQ(p->power(), 11);

    auto* q = componentOf<TestProbe>("q");
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(q->tint.r, 1, 1e-6);
    // The hex form has two digits per channel with alpha last: #ff000080 ends in 0x80, which is
    // 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(q->tint.a, 128 / 255.0f, 1e-6);
    // Three numbers are Euler angles in degrees, as in p; four are a quaternion in x, y, z, w
    // order. Here z and w are both 0.7071068, the sine and cosine of 45 degrees, which makes a 90
    // degree turn about z.
    EXPECT_TRUE(near(q->turn, math::euler(Vec3(0, 0, 90))));
    EXPECT_EQ(int(q->mood), 5);
    EXPECT_EQ(q->count, 3);
    EXPECT_EQ(q->anything, Value(std::vector<Value>{Value(true), Value("x"), Value(1.5f)}));
    EXPECT_FALSE(q->settings);
}

// Two components in different objects name the same path. One load and equal pointers show that
// they share a single instance.
TEST_F(SceneTest, AssetsAreLoadedOncePerPath) {
    auto r = load(R"({"objects": [
      {"id": "a", "components": [{"type": "TestProbe", "fields": {"mesh": {"asset": "meshes/cube"}}}]},
      {"id": "b", "components": [{"type": "TestProbe", "fields": {"mesh": {"asset": "meshes/cube"}}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    EXPECT_EQ(meshLoads, 1);
    EXPECT_EQ(componentOf<TestProbe>("a")->mesh, componentOf<TestProbe>("b")->mesh);
}

// References may point forward as well as back: aProbe names b and bProbe before they appear, and
// bProbe names aProbe. They can therefore be filled in only once the objects they name exist.
TEST_F(SceneTest, ReferencesReachObjectsAndComponentsOfTheFile) {
    auto r = load(R"({"objects": [
      {"id": "a", "components": [{"type": "TestProbe", "id": "aProbe", "fields": {
        "otherObject": {"ref": "b"}, "otherProbe": {"ref": "b"}, "otherTransform": {"ref": "bProbe"},
        "anyComponent": {"ref": "bOther"}, "targets": [{"ref": "b"}, null, {"ref": "bProbe"}]}}]},
      {"id": "b", "components": [{"type": "TestOther", "id": "bOther"},
                                 {"type": "TestProbe", "id": "bProbe", "fields": {"otherProbe": {"ref": "aProbe"}}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    GameObject* a = find("a");
    GameObject* b = find("b");
    auto* ap = a->getComponent<TestProbe>();
    auto* bp = b->getComponent<TestProbe>();
    EXPECT_EQ(ap->otherObject.get(), b);
    EXPECT_EQ(ap->otherProbe.get(), bp); // an object given to a component slot: its component
    // bProbe is a TestProbe but the slot wants a transform, so the reference goes from the
    // component to its object and on to that object's transform.
    EXPECT_EQ(ap->otherTransform.get(), &b->transform());
    EXPECT_EQ(ap->anyComponent.get(), b->getComponent<TestOther>());
    ASSERT_EQ(ap->targets.size(), 3u);
    EXPECT_EQ(ap->targets[0].get(), b);
    EXPECT_FALSE(ap->targets[1]);
    EXPECT_EQ(ap->targets[2].get(), b); // a component given to an object slot: its object
    EXPECT_EQ(bp->otherProbe.get(), ap);
}

TEST_F(SceneTest, BuildsTheHierarchyWithPosesFlagsAndOrder) {
    auto r = load(R"({"objects": [
      {"id": "root", "name": "Root", "tag": "end", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": [2, 2, 2],
       "children": [
         {"id": "kid", "position": [1, 0, 0], "components": [{"type": "TestProbe", "enabled": false}]},
         {"name": "Sleeper", "active": false, "components": [{"type": "TestProbe", "fields": {"count": 4}}]}
       ]},
      {"components": []}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    ASSERT_EQ(r.roots.size(), 2u);
    GameObject& root = *r.roots[0];
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(root.tag(), "end");
    EXPECT_EQ(root.layer(), 8);
    EXPECT_EQ(r.roots[1]->name(), "GameObject");
    ASSERT_EQ(root.transform().childCount(), 2);
    GameObject& kid = root.transform().child(0)->gameObject();
    EXPECT_EQ(kid.name(), "kid"); // the id names an object that has no name
    EXPECT_EQ(kid.tag(), "Untagged");
    // Poses are local: the child sits 1 unit along the parent's rotated, scaled x axis.
    Vec3 world = kid.transform().position();
    // Traced through the parent: local (1, 0, 0) scaled by 2 is (2, 0, 0), the 90 degree turn
    // about y takes that to (0, 0, -2), and adding the parent's (1, 2, 3) gives (1, 2, 1). Scale
    // applies first, then rotation, then translation.
    EXPECT_NEAR(world.x, 1, 1e-4);
    EXPECT_NEAR(world.y, 2, 1e-4);
    EXPECT_NEAR(world.z, 1, 1e-4);
    EXPECT_FALSE(kid.getComponent<TestProbe>()->enabled());
    GameObject& sleeper = root.transform().child(1)->gameObject();
    EXPECT_FALSE(sleeper.activeSelf());
    // -1 is what awakeCount holds until the component wakes. The file sets count to 4, which a
    // wake would have copied here.
    EXPECT_EQ(sleeper.getComponent<TestProbe>()->awakeCount, -1); // inactive objects do not wake
}

TEST_F(SceneTest, CreationHooksRunAfterEveryFieldIsSet) {
    // The first object's probe refers forward to the second's: when it wakes,
    // both its own fields and its reference are already in place.
    auto r = load(R"({"objects": [
      {"id": "first", "components": [{"type": "TestProbe", "fields": {"count": 5, "otherProbe": {"ref": "second"}}}]},
      {"id": "second", "components": [{"type": "TestProbe", "fields": {"count": 6}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    auto* first = componentOf<TestProbe>("first");
    // awakeCount is the count the probe saw when it woke, so 5 means that the field was set by
    // then; after a wake that came too early it would hold the default.
    EXPECT_EQ(first->awakeCount, 5);
    EXPECT_TRUE(first->awakeSawProbe);
    EXPECT_EQ(componentOf<TestProbe>("second")->awakeCount, 6);
}

TEST_F(SceneTest, PersistentListenersRunInFileOrder) {
    auto r = load(R"({"objects": [
      {"id": "src", "components": [{"type": "TestProbe", "fields": {
        "onFire": [
          {"target": {"ref": "one"}, "method": "Hit"},
          {"target": {"ref": "twoProbe"}, "method": "Say", "argument": "hi"},
          {"target": {"ref": "one"}, "method": "Add", "argument": 3},
          {"target": {"ref": "gone"}, "method": "SetActive", "argument": false},
          {"target": {"ref": "twoProbe"}, "method": "count", "argument": 42}
        ],
        "onValue": [{"target": {"ref": "one"}, "method": "Add"}]}}]},
      {"id": "one", "name": "One", "components": [{"type": "TestProbe"}]},
      {"id": "two", "name": "Two", "components": [{"type": "TestProbe", "id": "twoProbe"}]},
      {"id": "gone", "name": "Gone"}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    auto* src = componentOf<TestProbe>("src");
    src->onFire.addListener([] { callLog().push_back("runtime"); });
    src->onFire.invoke();
    // Only three of the five entries from the file leave a trace in the log. SetActive and count
    // do not write to it, so the two checks after this one look at their effects.
    EXPECT_EQ(callLog(), (std::vector<std::string>{"One.Hit", "Two.Say(hi)", "One.Add(3)", "runtime"}));
    EXPECT_EQ(find("Gone"), nullptr); // inactive now
    EXPECT_EQ(componentOf<TestProbe>("Two")->count, 42);
    callLog().clear();
    src->onValue.invoke(8); // no constant argument: the event's own is passed on
    EXPECT_EQ(callLog(), (std::vector<std::string>{"One.Add(8)"}));
}

// The file's reader and the call agree on what a listener may name: an
// operation, a settable property or a public field; never a read-only
// property or a private stored field.
TEST_F(SceneTest, AListenerNamesWhatTheReaderAcceptsAndTheCallReaches) {
    struct Case {
        const char* method;
        bool named;
    };
    const Case cases[] = {
        {"Hit", true},         {"Power", true},   {"count", true},
        {"awakeCount", false}, {"secret", false}, {"Nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        h.scene().destroyNonPersistent();
        callLog().clear();
        auto r =
            load(cat(R"({"objects": [{"id": "p", "name": "P", "components": [{"type": "TestProbe", "fields": {
          "onValue": [{"target": {"ref": "p"}, "method": ")",
                     c.method, R"("}]}}]}]})"));
        EXPECT_EQ(r.ok(), c.named) << joined(r.errors);
        if (!c.named) {
            EXPECT_NE(joined(r.errors).find(cat("no operation or settable member \"", c.method, "\"")),
                      std::string::npos)
                << joined(r.errors);
        }
        EXPECT_EQ(bool(findListenerMethod(TypeRegistry::of<TestProbe>(), c.method)), c.named);

        // Called without the reader's check, the same names reach the probe.
        TestProbe& probe = h.scene().createObject("Q").addComponent<TestProbe>();
        // The call is built by hand with an empty constant argument, so the 5 passed to
        // invokePersistentCall is what the member receives.
        PersistentCall call{Ref<Object>(static_cast<Object*>(&probe)), c.method, Value()};
        const Value argument(5);
        EXPECT_EQ(invokePersistentCall(call, std::span<const Value>(&argument, 1)), c.named);
        // One expression serves every case: Power leaves power() at 5, count leaves count at 5,
        // and Hit writes Q.Hit to the log. For a refused name none of the three may hold, so the
        // call must also have had no effect.
        EXPECT_EQ(probe.power() == 5 || probe.count == 5 || callLog() == std::vector<std::string>{"Q.Hit"},
                  c.named);
    }
}

// Destroying the asset through one holder reaches the other, since both point at the same
// instance. The shared pointers keep the memory valid, which is why destroyed() can still be asked
// afterwards.
TEST_F(SceneTest, ADestroyedAssetIsGoneForEveryHolderAtTheEndOfTheFrame) {
    auto r = load(R"({"objects": [
      {"id": "a", "components": [{"type": "TestProbe", "fields": {"mesh": {"asset": "meshes/cube"}}}]},
      {"id": "b", "components": [{"type": "TestProbe", "fields": {"mesh": {"asset": "meshes/cube"}}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    auto* a = componentOf<TestProbe>("a");
    auto* b = componentOf<TestProbe>("b");
    ASSERT_EQ(a->mesh, b->mesh); // one cached instance
    const FieldInfo* field = TypeRegistry::of<TestProbe>().findField("mesh");
    h.scene().destroy(a->mesh);
    EXPECT_FALSE(b->mesh->destroyed()); // not before the end of the frame
    h.step();
    EXPECT_TRUE(b->mesh->destroyed());
    // Read through reflection, the field gives a null pointer although b->mesh itself is still
    // set, so code that reads fields this way does not meet the destroyed instance.
    EXPECT_TRUE(field->get(static_cast<Object*>(b)).as<std::shared_ptr<Asset>>()->get() == nullptr);
    // Loading the path again makes a fresh instance.
    std::string error;
    auto fresh = loadAsset(TypeRegistry::of<TestMesh>(), "meshes/cube", error);
    ASSERT_TRUE(fresh) << error;
    EXPECT_NE(fresh, b->mesh);
    EXPECT_FALSE(fresh->destroyed());
    EXPECT_EQ(meshLoads, 2);
}

// Any logs the kind and the text of what it receives, which shows that each argument arrives with
// its kind intact. The last log entry comes from onValue, which passes on the event's 8.
TEST_F(SceneTest, AnOperationTakingAnyValueTakesEveryArgument) {
    auto r = load(R"({"objects": [
      {"id": "src", "components": [{"type": "TestProbe", "fields": {
        "onFire": [
          {"target": {"ref": "sink"}, "method": "Any", "argument": 7},
          {"target": {"ref": "sink"}, "method": "Any", "argument": "seven"},
          {"target": {"ref": "sink"}, "method": "Any", "argument": {"ref": "sink"}},
          {"target": {"ref": "sink"}, "method": "Any", "argument": [1, 2]}
        ],
        "onValue": [{"target": {"ref": "sink"}, "method": "Any"}]}}]},
      {"id": "sink", "name": "Sink", "components": [{"type": "TestProbe"}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    auto* src = componentOf<TestProbe>("src");
    src->onFire.invoke();
    src->onValue.invoke(8);
    EXPECT_EQ(callLog(),
              (std::vector<std::string>{"Any(integer 7)", "Any(string seven)", "Any(object reference Sink)",
                                        "Any(list list)", "Any(integer 8)"}));
}

// An instance can replace the root's name and pose, change inner parts through overrides keyed by
// their ids in the template, and add children. From outside, a part is reached by a path of ids:
// coin1/pickup is the component pickup of coin1, and n/inner/sparkle goes down through a nested
// instance. Both coins can hold a sparkle because the path starts with the instance's id.
TEST_F(SceneTest, TemplateInstancesTakeOverridesAndKeepTheirOwnIds) {
    auto r = load(R"({"objects": [
      {"template": "templates/coin.json", "id": "coin1", "name": "Coin A", "position": [0, 0, 4],
       "overrides": {"pickup": {"fields": {"count": 5}}, "sparkle": {"active": false, "name": "Dim"}}},
      {"template": "templates/coin.json", "id": "coin2", "position": [2, 0, 0], "scale": [2, 2, 2],
       "children": [{"name": "Extra"}]},
      {"template": "templates/nested.json", "id": "n"},
      {"id": "watcher", "components": [{"type": "TestProbe", "fields": {
        "otherProbe": {"ref": "coin1/pickup"}, "otherObject": {"ref": "coin2/sparkle"},
        "targets": [{"ref": "n/inner/sparkle"}, {"ref": "coin1"}]}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    ASSERT_EQ(r.roots.size(), 4u);
    GameObject& a = *r.roots[0];
    GameObject& b = *r.roots[1];
    EXPECT_EQ(a.name(), "Coin A");
    EXPECT_EQ(a.tag(), "multiply");
    EXPECT_EQ(a.transform().localPosition(), Vec3(0, 0, 4));
    auto* pa = a.getComponent<TestProbe>();
    EXPECT_EQ(pa->count, 5);
    EXPECT_EQ(pa->label, "coin"); // not overridden: the template's
    GameObject& dim = a.transform().child(0)->gameObject();
    EXPECT_EQ(dim.name(), "Dim");
    EXPECT_FALSE(dim.activeSelf());

    // coin2 gives an id but no name. A plain object would take its id as the name; an instance
    // keeps the template's name.
    EXPECT_EQ(b.name(), "Coin");
    EXPECT_EQ(b.transform().localScale(), Vec3(2, 2, 2));
    // The template's own child comes first and the one added by the instance follows, so sparkle
    // is child 0 and Extra is child 1.
    ASSERT_EQ(b.transform().childCount(), 2);
    EXPECT_EQ(b.transform().child(1)->gameObject().name(), "Extra");
    auto* pb = b.getComponent<TestProbe>();
    EXPECT_EQ(pb->count, 1);
    // References inside the template stay inside each instance.
    GameObject& bSparkle = b.transform().child(0)->gameObject();
    EXPECT_EQ(pb->otherObject.get(), &bSparkle);
    EXPECT_EQ(pb->otherProbe.get(), bSparkle.getComponent<TestProbe>());
    EXPECT_EQ(pa->otherObject.get(), &dim);

    auto* w = componentOf<TestProbe>("watcher");
    EXPECT_EQ(w->otherProbe.get(), pa);
    EXPECT_EQ(w->otherObject.get(), &bSparkle);
    GameObject& nested = r.roots[2]->transform().child(0)->gameObject();
    EXPECT_EQ(nested.transform().localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(w->targets[0].get(), &nested.transform().child(0)->gameObject());
    EXPECT_EQ(w->targets[1].get(), &a);
}

// A field can name a template file instead of an object of the scene. The load then makes a
// dormant copy to clone from, separate from the live object and not listed among the roots.
TEST_F(SceneTest, TemplatesNamedByFieldsWaitUnderAnInactiveHolder) {
    auto r = load(R"({"objects": [{"template": "templates/spawner.json", "id": "s"}]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    ASSERT_EQ(r.roots.size(), 1u);
    auto* live = r.roots[0]->getComponent<TestProbe>();
    GameObject* kept = live->otherObject.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, r.roots[0]);
    ASSERT_NE(kept->transform().parent(), nullptr);
    EXPECT_EQ(kept->transform().parent()->gameObject().name(), templateHolderName);
    EXPECT_FALSE(kept->activeInHierarchy());
    // The kept template names itself, so its clones can spawn more clones.
    EXPECT_EQ(kept->getComponent<TestProbe>()->otherObject.get(), kept);

    GameObject& clone = h.scene().instantiate(*kept);
    EXPECT_TRUE(clone.activeInHierarchy());
    EXPECT_EQ(clone.getComponent<TestProbe>()->label, "spawner");
    // 0 rather than -1: the clone did wake, and saw a count of 0.
    EXPECT_EQ(clone.getComponent<TestProbe>()->awakeCount, 0);
}

TEST_F(SceneTest, InstantiatesATemplateAtRunTime) {
    std::vector<std::string> errors;
    GameObject* coin = instantiateTemplate(h.scene(), "templates/coin.json", nullptr, &errors);
    ASSERT_NE(coin, nullptr) << joined(errors);
    EXPECT_EQ(coin->name(), "Coin");
    EXPECT_TRUE(coin->activeInHierarchy());
    // The coin woke during the call, without a frame step, and saw the template's count of 1.
    EXPECT_EQ(coin->getComponent<TestProbe>()->awakeCount, 1);

    size_t before = h.scene().objectCount();
    EXPECT_EQ(instantiateTemplate(h.scene(), "templates/broken.json", nullptr, &errors), nullptr);
    EXPECT_NE(joined(errors).find("unknown component type \"NoSuchComponent\""), std::string::npos)
        << joined(errors);
    EXPECT_EQ(h.scene().objectCount(), before);
}

TEST_F(SceneTest, CheckingMakesNoObjects) {
    std::string text =
        R"({"objects": [{"id": "a", "components": [{"type": "TestProbe", "fields": {"count": 2}}]}]})";
    EXPECT_TRUE(checkSceneText(text, "test.json").empty());
    EXPECT_EQ(h.scene().objectCount(), 0u);
    // The misspelt key is located by its full path, /objects/0/nmae, and the message lists the
    // keys an object may have. Giving objects a new key in that list changes this expected text
    // too.
    auto errors = checkSceneText(R"({"objects": [{"id": "a", "nmae": "x"}]})", "test.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "test.json: /objects/0/nmae: unknown key \"nmae\" (an object has id, name, tag, layer, active, "
              "position, rotation, scale, components, children; a template instance has \"template\")");
}

// The one error is in the third object, a reference to an id that no object has. The two good
// objects before it, one of them a template instance, must not stay in the scene either.
TEST_F(SceneTest, AFileWithOneErrorMakesNothing) {
    size_t before = h.scene().objectCount();
    auto r = load(R"({"objects": [
      {"id": "fine", "components": [{"type": "TestProbe"}]},
      {"template": "templates/coin.json"},
      {"id": "bad", "components": [{"type": "TestProbe", "fields": {"otherObject": {"ref": "nowhere"}}}]}
    ]})");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(h.scene().objectCount(), before);
    EXPECT_EQ(find("fine"), nullptr);
}

// -1 is a valid number for the field, and the refusal comes from the setter while the scene is
// being made. By then the object early may already exist, so the load has to undo work, not just
// decline to begin.
TEST_F(SceneTest, ASetterThatThrowsRollsTheWholeFileBack) {
    std::string text = R"({"objects": [
      {"id": "early", "components": [{"type": "TestProbe", "fields": {"count": 1}}]},
      {"id": "fussy", "components": [{"type": "TestFussy", "fields": {"strict": -1}}]}
    ]})";
    // Only running the setter can tell: check builds the scene (asleep) and so says it too.
    EXPECT_EQ(
        checkSceneText(text, "test.json"),
        std::vector<std::string>{"test.json: /objects/1/components/0/fields/strict: TestFussy.strict refused "
                                 "the value: strict must not be negative"});
    auto r = load(text);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0],
              "test.json: /objects/1/components/0/fields/strict: TestFussy.strict refused the value: "
              "strict must not be negative");
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(h.scene().objectCount(), 0u);
    h.step(); // nothing half-made wakes up later
    EXPECT_EQ(h.scene().objectCount(), 0u);
}

// The key at the top decides the kind: objects, object or scenes, and Other for an object with
// none of them. Invalid covers text that does not parse, as in the cut-off last case, and valid
// JSON whose top level is not an object, such as [1].
TEST_F(SceneTest, ClassifiesFilesByTheirTopLevel) {
    EXPECT_EQ(classifySceneJson(R"({"objects": []})"), SceneFileKind::Scene);
    EXPECT_EQ(classifySceneJson(R"({"object": {}})"), SceneFileKind::Template);
    EXPECT_EQ(classifySceneJson(R"({"scenes": []})"), SceneFileKind::SceneList);
    EXPECT_EQ(classifySceneJson(R"({"shader": "lit"})"), SceneFileKind::Other);
    EXPECT_EQ(classifySceneJson(R"([1])"), SceneFileKind::Invalid);
    EXPECT_EQ(classifySceneJson(R"({"objects": )"), SceneFileKind::Invalid);
}

} // namespace
} // namespace peel::scenetest
