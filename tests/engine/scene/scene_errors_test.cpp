/*
 * Feeds broken scene texts to the loader and checks that it reports the right place and message
 * without making objects. Small helpers paste a fault into an otherwise valid file, and a table
 * pairs the text with the pointer and a piece of the message expected. One loop runs the table
 * through the loader and then through the checker, which must give the same list of errors. Two
 * further tests cover several faults in one file, which must be reported together and in order,
 * and paths that cannot be read as a file.
 */
#include "scene_fixture.h"

namespace peel::scenetest {
namespace {

// One broken file and the error it must give. Other errors may be reported beside it, since the
// test looks for one matching line and does not count them.
struct BadCase {
    const char* title;
    // An owned string, because many texts are built by the helpers below, one of them over two
    // million characters long.
    std::string text;
    std::string place;   // "FILE: /pointer" that an error line must start with (FILE may be a path suffix)
    std::string message; // a fragment of that line's message
};

// Pastes the fields in as raw text, so a caller can give a duplicate key or a wrong type that a
// JSON builder might not let through. The object has the id "p", which lets a fault be tested with
// a reference that does resolve, such as a listener's target.
std::string probeWith(const std::string& fields) {
    return R"({"objects": [{"id": "p", "components": [{"type": "TestProbe", "fields": )" + fields + "}]}]}";
}
// Makes the call the single item of onFire, so faults in it are reported below onFire/0.
std::string listener(const std::string& call) {
    return probeWith(R"({"onFire": [)" + call + "]}");
}

// Wraps an empty object in depth parents: a depth of 2 gives {"children": [{"children": [{}]}]}
// inside the objects list. The table uses 200, which costs two JSON levels per parent, 403 in all
// with the outer object, its list and the innermost object. That stays under the reader's limit of
// 512, so the limit on nested objects is the one that is met.
std::string deepChildren(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + "{}" + close + "]}";
}

// The pointer to the object that lies depth steps below the first: 2 gives
// /objects/0/children/0/children/0. The limit is 128 levels with the top object as level 0, so the
// table expects the error at 129, the first level past it, although the text goes on to 200.
std::string deepPointer(int depth) {
    std::string p = "/objects/0";
    for (int i = 0; i < depth; ++i)
        p += "/children/0";
    return p;
}

// Arrays nested `depth` deep under an ignored comment key.
std::string deepComment(int depth) {
    // Brackets are opened and closed in equal number, so the text is valid JSON and depth is its
    // one fault. The outer object is level 1 and the array under "//" is level 2. Each /0 in the
    // pointer goes one further, so 511 of them reach level 513, the first beyond the limit of 512.
    // In the pointer the key "//" is written ~1~1, as a slash inside a key must be escaped.
    return R"({"objects": [], "//": )" + std::string(size_t(depth), '[') + std::string(size_t(depth), ']') +
           "}";
}

// Gives an empty string for n of 0 or less.
std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// One object with the given components, and a second one that refers to the first.
std::string twoObjects(const std::string& components, const std::string& referrer) {
    // The first argument may list several components with commas between them, as it is pasted
    // between the brackets. The referrer sits in the second object, so its faults are reported at
    // /objects/1/components/0. The id "crate" is there for messages that suggest naming the object
    // instead of a component.
    return R"({"objects": [{"id": "crate", "components": [)" + components +
           R"(]}, {"id": "user", "components": [)" + referrer + "]}]}";
}

// The same shape as probeWith but for a component type of choice and without an object id. The
// fields end up at the same pointer, so the prefix P serves for both.
std::string component(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}]}";
}

// The file name that errors in these texts start with. Adding "/" gives the place of an error
// about the whole file.
const char* F = "test.json: ";
// Ends in a slash, so a case appends just the field's key, or a longer path such as statList/0/hp.
const char* P = "test.json: /objects/0/components/0/fields/";

// Numbers are chosen just past or well past a limit: layer 40 where 31 is the last, 1e20 beyond
// any 64-bit integer, 1e39 above the largest float of about 3.4e38. The truncated text has 13
// characters, so its parse error is at column 14. A key "a/b~c" has to appear as a~1b~0c, with ~
// turned into ~0 and / into ~1.
std::vector<BadCase> cases() {
    // String copies, since two plain character pointers cannot be joined with +.
    std::string f = F, p = P;
    // Errors in a template are reported under the template's own file name, so those places do not
    // start with f. The broken template has two cases with the same text: one wants the error
    // inside templates/broken.json, the other the error at the instance that uses it. For a cycle,
    // the place is the link that closes it, in cycle_b.json, and the message gives the whole
    // chain. When a reference names the wrong component, the message must suggest a usable name:
    // the sibling's id if it has one, otherwise the object's id.
    return {
        {"truncated JSON", R"({"objects": [)", f + "/", "not valid JSON: parse error at line 1, column 14"},
        {"JSON error on a later line", "{\"objects\": [\n  {\"name\": \"x\",}\n]}", f + "/", "line 2"},
        {"top level not an object", "[1, 2]", f + "/", "expected an object at the top"},
        {"neither objects nor object", R"({"things": []})", f + "/",
         "expected \"objects\" (a scene) or \"object\""},
        {"unknown top-level key", R"({"objects": [], "extra": 1})", f + "/extra", "unknown key \"extra\""},
        {"scene and template at once", R"({"objects": [], "object": {}})", f + "/", "not both"},
        {"objects not an array", R"({"objects": {}})", f + "/objects",
         "expected an array of objects, got an object"},
        {"object not an object", R"({"objects": [3]})", f + "/objects/0", "expected an object"},
        {"unknown object key", R"({"objects": [{"nmae": "x"}]})", f + "/objects/0/nmae",
         "unknown key \"nmae\""},
        {"layer out of range", R"({"objects": [{"layer": 40}]})", f + "/objects/0/layer", "from 0 to 31"},
        {"rotation of two numbers", R"({"objects": [{"rotation": [1, 2]}]})", f + "/objects/0/rotation",
         "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got an array of 2 items"},
        {"zero quaternion", R"({"objects": [{"rotation": [0, 0, 0, 0]}]})", f + "/objects/0/rotation",
         "quaternion"},
        {"active not a bool", R"({"objects": [{"active": "yes"}]})", f + "/objects/0/active",
         "expected true or false, got a string"},
        {"id used twice", R"({"objects": [{"id": "x"}, {"id": "x"}]})", f + "/objects/1/id",
         "the id \"x\" is used twice"},
        {"id with a slash", R"({"objects": [{"id": "a/b"}]})", f + "/objects/0/id", "may not contain \"/\""},
        {"children not an array", R"({"objects": [{"children": {}}]})", f + "/objects/0/children",
         "expected an array"},
        {"objects nested too deep", deepChildren(200), f + deepPointer(129), "nest deeper than 128 levels"},
        {"unknown component type", R"({"objects": [{"components": [{"type": "TestProbr"}]}]})",
         f + "/objects/0/components/0/type",
         "unknown component type \"TestProbr\" (did you mean \"TestProbe\"?)"},
        {"component type missing", R"({"objects": [{"components": [{"fields": {}}]}]})",
         f + "/objects/0/components/0/type", "expected the component's type name as a string, got nothing"},
        {"record type as a component", R"({"objects": [{"components": [{"type": "TestStats"}]}]})",
         f + "/objects/0/components/0/type", "\"TestStats\" is not a component type"},
        {"abstract component", R"({"objects": [{"components": [{"type": "TestAbstract"}]}]})",
         f + "/objects/0/components/0/type", "abstract"},
        {"Transform listed", R"({"objects": [{"components": [{"type": "Transform"}]}]})",
         f + "/objects/0/components/0/type", "every object has its Transform"},
        {"unknown component key", R"({"objects": [{"components": [{"type": "TestProbe", "feilds": {}}]}]})",
         f + "/objects/0/components/0/feilds", "unknown key \"feilds\""},
        {"unknown field", probeWith(R"({"spede": 1})"), p + "spede",
         "TestProbe has no field \"spede\" (did you mean \"speed\"?)"},
        {"read-only property", probeWith(R"({"awakeCount": 1})"), p + "awakeCount",
         "TestProbe.awakeCount is read-only"},
        {"pointer escaping", probeWith(R"({"a/b~c": 1})"), p + "a~1b~0c", "has no field \"a/b~c\""},
        {"integer from a string", probeWith(R"({"count": "three"})"), p + "count",
         "expected a whole number, got a string"},
        {"integer with a fraction", probeWith(R"({"count": 2.5})"), p + "count",
         "expected a whole number, got 2.5"},
        {"integer too large", probeWith(R"({"count": 1e20})"), p + "count",
         "whole number within the integer range"},
        {"float too large", probeWith(R"({"speed": 1e39})"), p + "speed", "a number within the float range"},
        {"bool from a number", probeWith(R"({"flag": 1})"), p + "flag",
         "expected true or false, got a whole number"},
        {"vector too short", probeWith(R"({"v3": [1, 2]})"), p + "v3",
         "expected a vector [x, y, z], got an array of 2 items"},
        {"vector of strings", probeWith(R"({"v2": ["1", "2"]})"), p + "v2", "expected a vector [x, y]"},
        {"colour hex too short", probeWith(R"({"tint": "#12"})"), p + "tint", "expected a colour"},
        {"unknown enumerator", probeWith(R"({"mood": "Happy"})"), p + "mood",
         "TestMood has no value \"Happy\" (one of: Calm, Angry)"},
        {"list item of the wrong type", probeWith(R"({"numbers": [1, "two"]})"), p + "numbers/1",
         "expected a whole number"},
        {"record field unknown", probeWith(R"({"stats": {"hq": 1}})"), p + "stats/hq",
         "TestStats has no field \"hq\" (did you mean \"hp\"?)"},
        {"record field of the wrong type", probeWith(R"({"statList": [{"hp": true}]})"), p + "statList/0/hp",
         "expected a whole number"},
        {"dangling reference", probeWith(R"({"otherObject": {"ref": "ghost"}})"), p + "otherObject",
         "no object or component with id \"ghost\" in this file"},
        {"reference of the wrong shape", probeWith(R"({"otherObject": "p"})"), p + "otherObject",
         "expected a reference {\"ref\": \"id\"} to a GameObject"},
        {"reference to an object without that component",
         R"({"objects": [{"id": "p", "components": [{"type": "TestProbe", "fields": {"otherProbe": {"ref": "o"}}}]},
                         {"id": "o", "components": [{"type": "TestOther", "id": "oc"}]}]})",
         p + "otherProbe", "the object \"o\" has no TestProbe"},
        {"reference to a component of another type",
         R"({"objects": [{"id": "p", "components": [{"type": "TestProbe", "fields": {"otherProbe": {"ref": "oc"}}}]},
                         {"id": "o", "components": [{"type": "TestOther", "id": "oc"}]}]})",
         p + "otherProbe", "has no TestProbe"},
        {"asset path with ..", probeWith(R"({"mesh": {"asset": "../secret.obj"}})"), p + "mesh/asset",
         "may not leave assets/"},
        {"absolute asset path", probeWith(R"({"mesh": {"asset": "/etc/passwd"}})"), p + "mesh/asset",
         "not absolute"},
        {"asset the loader cannot make", probeWith(R"({"mesh": {"asset": "meshes/missing"}})"),
         p + "mesh/asset", "cannot load TestMesh \"meshes/missing\": no such mesh"},
        {"asset of the wrong class", probeWith(R"({"specialMesh": {"asset": "meshes/plain"}})"),
         p + "specialMesh/asset", "is a TestMesh, not a TestSpecialMesh"},
        {"asset of the wrong shape", probeWith(R"({"mesh": "meshes/cube"})"), p + "mesh",
         "expected an asset {\"asset\""},
        {"missing template", R"({"objects": [{"template": "templates/nope.json"}]})",
         f + "/objects/0/template", "template file \"templates/nope.json\" not found under assets/"},
        {"template outside assets", R"({"objects": [{"template": "../../CMakeLists.txt"}]})",
         f + "/objects/0/template", "may not leave assets/"},
        {"template cycle", R"({"objects": [{"template": "templates/cycle_a.json"}]})",
         "templates/cycle_b.json: /object/children/0/template",
         "template cycle: templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json"},
        {"template that includes itself", R"({"objects": [{"template": "templates/self.json"}]})",
         "templates/self.json: /object/template",
         "template cycle: templates/self.json -> templates/self.json"},
        {"template with errors (its own error)", R"({"objects": [{"template": "templates/broken.json"}]})",
         "templates/broken.json: /object/components/0/type", "unknown component type \"NoSuchComponent\""},
        {"template with errors (at the instance)", R"({"objects": [{"template": "templates/broken.json"}]})",
         f + "/objects/0/template", "template \"templates/broken.json\" has errors"},
        {"template that is not JSON", R"({"objects": [{"template": "templates/not_json.json"}]})",
         "templates/not_json.json: /", "not valid JSON"},
        {"template path not a string", R"({"objects": [{"template": 3}]})", f + "/objects/0/template",
         "expected a template path under assets/, got a whole number"},
        {"override of an unknown id",
         R"({"objects": [{"template": "templates/coin.json", "overrides": {"pickupp": {}}}]})",
         f + "/objects/0/overrides/pickupp",
         "template \"templates/coin.json\" has no id \"pickupp\" (did you mean \"pickup\"?)"},
        {"override field of the wrong type",
         R"({"objects": [{"template": "templates/coin.json", "overrides": {"pickup": {"fields": {"count": "x"}}}}]})",
         f + "/objects/0/overrides/pickup/fields/count", "expected a whole number"},
        {"object override with component keys",
         R"({"objects": [{"template": "templates/coin.json", "overrides": {"sparkle": {"fields": {}}}}]})",
         f + "/objects/0/overrides/sparkle/fields", "unknown key \"fields\""},
        {"unknown instance key", R"({"objects": [{"template": "templates/coin.json", "components": []}]})",
         f + "/objects/0/components", "unknown key \"components\" (a template instance has"},
        {"listener with an unknown method", listener(R"({"target": {"ref": "p"}, "method": "Fly"})"),
         p + "onFire/0/method", "GameObject has no operation or settable member \"Fly\""},
        {"argument to an operation without parameters",
         listener(R"({"target": {"ref": "p"}, "method": "Hit", "argument": 1})"), p + "onFire/0/argument",
         "TestProbe.Hit takes no argument"},
        {"argument of the wrong type",
         listener(R"({"target": {"ref": "p"}, "method": "Add", "argument": "x"})"), p + "onFire/0/argument",
         "expected a whole number, got a string"},
        {"constant argument for two parameters",
         listener(R"({"target": {"ref": "p"}, "method": "Pair", "argument": 1})"), p + "onFire/0/argument",
         "takes 2 arguments"},
        {"listener without a target", listener(R"({"method": "Hit"})"), p + "onFire/0/target", "got nothing"},
        {"listener with a dangling target", listener(R"({"target": {"ref": "nobody"}, "method": "Hit"})"),
         p + "onFire/0/target", "no object or component with id \"nobody\""},
        {"listener with an unknown key", listener(R"({"target": {"ref": "p"}, "method": "Hit", "args": 1})"),
         p + "onFire/0/args", "unknown key \"args\""},
        {"event list not an array", probeWith(R"({"onFire": {}})"), p + "onFire",
         "expected an array of listeners"},

        // A reference must name something of the member's type, not a sibling component.
        {"a BoxCollider for a Rigidbody member",
         twoObjects(R"({"type": "BoxCollider", "id": "box"}, {"type": "Rigidbody", "id": "body"})",
                    R"({"type": "FixedJoint", "fields": {"connectedBody": {"ref": "box"}}})"),
         f + "/objects/1/components/0/fields/connectedBody",
         "expected a reference to a Rigidbody, but \"box\" is a BoxCollider (name \"body\", the Rigidbody of "
         "the same object)"},
        {"a component for another component's member, the right one without an id",
         twoObjects(R"({"type": "TestOther", "id": "oc"}, {"type": "TestProbe"})",
                    R"({"type": "TestProbe", "fields": {"otherProbe": {"ref": "oc"}}})"),
         f + "/objects/1/components/0/fields/otherProbe",
         "but \"oc\" is a TestOther (name the object \"crate\" to take its TestProbe)"},

        // Numbers that are no enumerator, colours outside 0..1.
        {"enumerator number that does not exist", probeWith(R"({"mood": 999})"), p + "mood",
         "TestMood has no value 999 (one of: Calm, Angry)"},
        {"negative enumerator number", probeWith(R"({"mood": -1})"), p + "mood", "TestMood has no value -1"},
        {"light type that does not exist", component("Light", R"({"type": 999})"), p + "type",
         "LightType has no value 999"},
        {"camera clear flags of -1", component("Camera", R"({"clearFlags": -1})"), p + "clearFlags",
         "CameraClearFlags has no value -1"},
        {"colour component above 1", probeWith(R"({"tint": [1.5, 0, 0]})"), p + "tint",
         "expected colour components from 0 to 1, got [1.5,0,0]"},
        {"negative colour alpha", probeWith(R"({"tint": [1, 1, 1, -0.5]})"), p + "tint",
         "colour components from 0 to 1"},

        // Physical values that are never right.
        {"box of zero thickness", component("BoxCollider", R"({"size": [1, 0, 1]})"), p + "size",
         "expected every component above 0, got 0 at index 1"},
        {"box of negative size", component("BoxCollider", R"({"size": [-1, 1, 1]})"), p + "size",
         "above 0, got -1 at index 0"},
        {"sphere of radius 0", component("SphereCollider", R"({"radius": 0})"), p + "radius",
         "expected a number above 0, got 0"},
        {"capsule of negative height", component("CapsuleCollider", R"({"height": -2})"), p + "height",
         "above 0, got -2"},
        {"capsule of negative radius", component("CapsuleCollider", R"({"radius": -0.5})"), p + "radius",
         "above 0"},
        {"capsule along a fourth axis", component("CapsuleCollider", R"({"direction": 3})"), p + "direction",
         "expected a whole number from 0 to 2, got 3"},
        {"body of no mass", component("Rigidbody", R"({"mass": 0})"), p + "mass",
         "expected a number above 0, got 0"},
        {"body of negative mass", component("Rigidbody", R"({"mass": -3})"), p + "mass", "above 0"},
        {"negative drag", component("Rigidbody", R"({"drag": -1})"), p + "drag",
         "expected a number of 0 or more, got -1"},
        {"negative angular drag", component("Rigidbody", R"({"angularDrag": -0.1})"), p + "angularDrag",
         "of 0 or more"},
        {"zero scale on a collider",
         R"({"objects": [{"scale": [1, 0, 1], "components": [{"type": "BoxCollider"}]}]})",
         f + "/objects/0/scale", "expected a scale without zero components"},
        {"zero scale above a collider",
         R"({"objects": [{"scale": [0, 0, 0], "children": [{"components": [{"type": "SphereCollider"}]}]}]})",
         f + "/objects/0/scale", "expected a scale without zero components"},

        // Duplicate keys are refused where the second one stands.
        {"two objects lists", R"({"objects": [], "objects": [{}]})", f + "/objects",
         "the key \"objects\" appears twice"},
        {"a field given twice", probeWith(R"({"count": 1, "count": 2})"), p + "count",
         "the key \"count\" appears twice"},

        // Nesting is limited while the text is read, also where the loader ignores it.
        {"a comment nested a million deep", deepComment(1000000), f + "/~1~1" + repeated("/0", 511),
         "nested deeper than 512 levels"},
    };
}

TEST_F(SceneTest, BrokenFilesAreReportedWithPointerAndMessage) {
    for (const BadCase& c : cases()) {
        SCOPED_TRACE(c.title);
        // Counted anew for each case, as the scene is shared by the whole loop. A text with good
        // objects before the fault must still add none.
        size_t before = h.scene().objectCount();
        auto result = load(c.text);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(h.scene().objectCount(), before) << "a broken file made objects";
        bool matched = false;
        for (auto& line : result.errors) {
            // The ": " after the place marks the end of the pointer. Without it, a place of
            // /objects would also be found in an error at /objects/0.
            auto at = line.find(c.place + ": ");
            // This has to come before the next line, which reads the character in front of the
            // match.
            if (at == std::string::npos) continue;
            // The file name must start the line or follow a slash. So templates/self.json is found
            // at the end of a longer path, while a name that merely ends in test.json is not taken
            // for it.
            bool fileMatches = at == 0 || line[at - 1] == '/';
            // The search starts at the place, so text before it cannot satisfy the message. Both
            // parts have to be on the same line; a right place in one error and a right message in
            // another do not count.
            if (fileMatches && line.find(c.message, at) != std::string::npos) matched = true;
        }
        EXPECT_TRUE(matched) << "wanted " << c.place << ": ..." << c.message << "\ngot:\n"
                             << joined(result.errors);
        // The checker reports exactly what the loader does.
        EXPECT_EQ(checkSceneText(c.text, "test.json", nullptr, CheckDepth::Loader), result.errors);
    }
}

// Two bad fields in one component and a bad type in another object: neither a failed field nor a
// failed component may end the reading. Someone repairing a file then sees all three at once.
TEST_F(SceneTest, EveryProblemOfAFileIsReportedAtOnce) {
    auto r = load(R"({"objects": [
      {"components": [{"type": "TestProbe", "fields": {"count": "x", "speed": "y"}}]},
      {"components": [{"type": "Nope"}]}
    ]})");
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(r.errors.size(), 3u) << joined(r.errors);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with this text. The three checks together also fix the order, which is that
    // of the faults in the file.
    EXPECT_EQ(r.errors[0].rfind("test.json: /objects/0/components/0/fields/count: ", 0), 0u);
    EXPECT_EQ(r.errors[1].rfind("test.json: /objects/0/components/0/fields/speed: ", 0), 0u);
    EXPECT_EQ(r.errors[2].rfind("test.json: /objects/1/components/0/type: ", 0), 0u);
}

// Faults with the path itself still give an ordinary error line, with "/" as the pointer because
// there is no content to point into.
TEST_F(SceneTest, MissingAndUnreadableFilesAreErrorsToo) {
    // The folder exists and the file does not, so the error is about the file alone. The loader
    // returns a result that holds the errors, while the checker below returns the list directly.
    auto r =
        loadSceneFile(h.scene(), std::filesystem::path(PEELRUN_TEST_DATA) / "scenes" / "no_such_scene.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("no_such_scene.json: /: no such file"), std::string::npos) << r.errors[0];
    // A folder does exist, so it must be told apart from a missing file. The message says what was
    // found there.
    auto d = checkSceneFile(std::filesystem::path(PEELRUN_TEST_DATA) / "scenes");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(d[0].find(": /: not a regular file (a folder)"), std::string::npos) << d[0];
}

} // namespace
} // namespace peel::scenetest
