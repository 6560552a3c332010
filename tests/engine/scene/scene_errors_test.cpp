#include "scene_fixture.h"

namespace peel::scenetest {
namespace {

struct BadCase {
    const char* title;
    std::string text;
    std::string place;   // "FILE: /pointer" that an error line must start with (FILE may be a path suffix)
    std::string message; // a fragment of that line's message
};

std::string probeWith(const std::string& fields) {
    return R"({"objects": [{"id": "p", "components": [{"type": "TestProbe", "fields": )" + fields + "}]}]}";
}
std::string listener(const std::string& call) { return probeWith(R"({"onFire": [)" + call + "]}"); }

std::string deepChildren(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + "{}" + close + "]}";
}

std::string deepPointer(int depth) {
    std::string p = "/objects/0";
    for (int i = 0; i < depth; ++i) p += "/children/0";
    return p;
}

const char* F = "test.json: ";
const char* P = "test.json: /objects/0/components/0/fields/";

std::vector<BadCase> cases() {
    std::string f = F, p = P;
    return {
        {"truncated JSON", R"({"objects": [)", f + "/", "not valid JSON: parse error at line 1, column 14"},
        {"JSON error on a later line", "{\"objects\": [\n  {\"name\": \"x\",}\n]}", f + "/", "line 2"},
        {"top level not an object", "[1, 2]", f + "/", "expected an object at the top"},
        {"neither objects nor object", R"({"things": []})", f + "/", "expected \"objects\" (a scene) or \"object\""},
        {"unknown top-level key", R"({"objects": [], "extra": 1})", f + "/extra", "unknown key \"extra\""},
        {"scene and template at once", R"({"objects": [], "object": {}})", f + "/", "not both"},
        {"objects not an array", R"({"objects": {}})", f + "/objects", "expected an array of objects, got an object"},
        {"object not an object", R"({"objects": [3]})", f + "/objects/0", "expected an object"},
        {"unknown object key", R"({"objects": [{"nmae": "x"}]})", f + "/objects/0/nmae", "unknown key \"nmae\""},
        {"layer out of range", R"({"objects": [{"layer": 40}]})", f + "/objects/0/layer", "from 0 to 31"},
        {"rotation of two numbers", R"({"objects": [{"rotation": [1, 2]}]})", f + "/objects/0/rotation",
         "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got an array of 2 items"},
        {"zero quaternion", R"({"objects": [{"rotation": [0, 0, 0, 0]}]})", f + "/objects/0/rotation", "quaternion"},
        {"active not a bool", R"({"objects": [{"active": "yes"}]})", f + "/objects/0/active", "expected a bool, got a string"},
        {"id used twice", R"({"objects": [{"id": "x"}, {"id": "x"}]})", f + "/objects/1/id", "the id \"x\" is used twice"},
        {"id with a slash", R"({"objects": [{"id": "a/b"}]})", f + "/objects/0/id", "may not contain \"/\""},
        {"children not an array", R"({"objects": [{"children": {}}]})", f + "/objects/0/children", "expected an array"},
        {"objects nested too deep", deepChildren(200), f + deepPointer(129), "nest deeper than 128 levels"},
        {"unknown component type", R"({"objects": [{"components": [{"type": "TestProbr"}]}]})",
         f + "/objects/0/components/0/type", "unknown component type \"TestProbr\" (did you mean \"TestProbe\"?)"},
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
        {"unknown field", probeWith(R"({"spede": 1})"), p + "spede", "TestProbe has no field \"spede\" (did you mean \"speed\"?)"},
        {"read-only property", probeWith(R"({"awakeCount": 1})"), p + "awakeCount", "TestProbe.awakeCount is read-only"},
        {"pointer escaping", probeWith(R"({"a/b~c": 1})"), p + "a~1b~0c", "has no field \"a/b~c\""},
        {"integer from a string", probeWith(R"({"count": "three"})"), p + "count", "expected an integer, got a string"},
        {"integer with a fraction", probeWith(R"({"count": 2.5})"), p + "count", "whole number within the integer range"},
        {"integer too large", probeWith(R"({"count": 1e20})"), p + "count", "whole number within the integer range"},
        {"float too large", probeWith(R"({"speed": 1e39})"), p + "speed", "a number within the float range"},
        {"bool from a number", probeWith(R"({"flag": 1})"), p + "flag", "expected a bool (true or false), got a whole number"},
        {"vector too short", probeWith(R"({"v3": [1, 2]})"), p + "v3", "expected a vector [x, y, z], got an array of 2 items"},
        {"vector of strings", probeWith(R"({"v2": ["1", "2"]})"), p + "v2", "expected a vector [x, y]"},
        {"colour hex too short", probeWith(R"({"tint": "#12"})"), p + "tint", "expected a colour"},
        {"unknown enumerator", probeWith(R"({"mood": "Happy"})"), p + "mood", "TestMood has no value \"Happy\" (one of: Calm, Angry)"},
        {"list item of the wrong type", probeWith(R"({"numbers": [1, "two"]})"), p + "numbers/1", "expected an integer"},
        {"record field unknown", probeWith(R"({"stats": {"hq": 1}})"), p + "stats/hq", "TestStats has no field \"hq\" (did you mean \"hp\"?)"},
        {"record field of the wrong type", probeWith(R"({"statList": [{"hp": true}]})"), p + "statList/0/hp", "expected an integer"},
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
        {"asset path with ..", probeWith(R"({"mesh": {"asset": "../secret.obj"}})"), p + "mesh/asset", "may not leave assets/"},
        {"absolute asset path", probeWith(R"({"mesh": {"asset": "/etc/passwd"}})"), p + "mesh/asset", "not absolute"},
        {"asset the loader cannot make", probeWith(R"({"mesh": {"asset": "meshes/missing"}})"), p + "mesh/asset",
         "cannot load TestMesh \"meshes/missing\": no such mesh"},
        {"asset of the wrong class", probeWith(R"({"specialMesh": {"asset": "meshes/plain"}})"), p + "specialMesh/asset",
         "is a TestMesh, not a TestSpecialMesh"},
        {"asset of the wrong shape", probeWith(R"({"mesh": "meshes/cube"})"), p + "mesh", "expected an asset {\"asset\""},
        {"missing template", R"({"objects": [{"template": "templates/nope.json"}]})", f + "/objects/0/template",
         "template file \"templates/nope.json\" not found under assets/"},
        {"template outside assets", R"({"objects": [{"template": "../../CMakeLists.txt"}]})", f + "/objects/0/template",
         "may not leave assets/"},
        {"template cycle", R"({"objects": [{"template": "templates/cycle_a.json"}]})",
         "templates/cycle_b.json: /object/children/0/template",
         "template cycle: templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json"},
        {"template that includes itself", R"({"objects": [{"template": "templates/self.json"}]})",
         "templates/self.json: /object/template", "template cycle: templates/self.json -> templates/self.json"},
        {"template with errors (its own error)", R"({"objects": [{"template": "templates/broken.json"}]})",
         "templates/broken.json: /object/components/0/type", "unknown component type \"NoSuchComponent\""},
        {"template with errors (at the instance)", R"({"objects": [{"template": "templates/broken.json"}]})",
         f + "/objects/0/template", "template \"templates/broken.json\" has errors"},
        {"template that is not JSON", R"({"objects": [{"template": "templates/not_json.json"}]})",
         "templates/not_json.json: /", "not valid JSON"},
        {"template path not a string", R"({"objects": [{"template": 3}]})", f + "/objects/0/template",
         "expected a template path under assets/, got a whole number"},
        {"override of an unknown id", R"({"objects": [{"template": "templates/coin.json", "overrides": {"pickupp": {}}}]})",
         f + "/objects/0/overrides/pickupp", "template \"templates/coin.json\" has no id \"pickupp\" (did you mean \"pickup\"?)"},
        {"override field of the wrong type",
         R"({"objects": [{"template": "templates/coin.json", "overrides": {"pickup": {"fields": {"count": "x"}}}}]})",
         f + "/objects/0/overrides/pickup/fields/count", "expected an integer"},
        {"object override with component keys",
         R"({"objects": [{"template": "templates/coin.json", "overrides": {"sparkle": {"fields": {}}}}]})",
         f + "/objects/0/overrides/sparkle/fields", "unknown key \"fields\""},
        {"unknown instance key", R"({"objects": [{"template": "templates/coin.json", "components": []}]})",
         f + "/objects/0/components", "unknown key \"components\" (a template instance has"},
        {"listener with an unknown method", listener(R"({"target": {"ref": "p"}, "method": "Fly"})"), p + "onFire/0/method",
         "GameObject has no operation or settable member \"Fly\""},
        {"argument to an operation without parameters", listener(R"({"target": {"ref": "p"}, "method": "Hit", "argument": 1})"),
         p + "onFire/0/argument", "TestProbe.Hit takes no argument"},
        {"argument of the wrong type", listener(R"({"target": {"ref": "p"}, "method": "Add", "argument": "x"})"),
         p + "onFire/0/argument", "expected an integer, got a string"},
        {"constant argument for two parameters", listener(R"({"target": {"ref": "p"}, "method": "Pair", "argument": 1})"),
         p + "onFire/0/argument", "takes 2 arguments"},
        {"listener without a target", listener(R"({"method": "Hit"})"), p + "onFire/0/target", "got nothing"},
        {"listener with a dangling target", listener(R"({"target": {"ref": "nobody"}, "method": "Hit"})"),
         p + "onFire/0/target", "no object or component with id \"nobody\""},
        {"listener with an unknown key", listener(R"({"target": {"ref": "p"}, "method": "Hit", "args": 1})"),
         p + "onFire/0/args", "unknown key \"args\""},
        {"event list not an array", probeWith(R"({"onFire": {}})"), p + "onFire", "expected an array of listeners"},
    };
}

TEST_F(SceneTest, BrokenFilesAreReportedWithPointerAndMessage) {
    for (const BadCase& c : cases()) {
        SCOPED_TRACE(c.title);
        size_t before = h.scene().objectCount();
        auto result = load(c.text);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(h.scene().objectCount(), before) << "a broken file made objects";
        bool matched = false;
        for (auto& line : result.errors) {
            auto at = line.find(c.place + ": ");
            if (at == std::string::npos) continue;
            bool fileMatches = at == 0 || line[at - 1] == '/';
            if (fileMatches && line.find(c.message, at) != std::string::npos) matched = true;
        }
        EXPECT_TRUE(matched) << "wanted " << c.place << ": ..." << c.message << "\ngot:\n" << joined(result.errors);
        // The checker reports exactly what the loader does.
        EXPECT_EQ(checkSceneText(c.text, "test.json"), result.errors);
    }
}

TEST_F(SceneTest, EveryProblemOfAFileIsReportedAtOnce) {
    auto r = load(R"({"objects": [
      {"components": [{"type": "TestProbe", "fields": {"count": "x", "speed": "y"}}]},
      {"components": [{"type": "Nope"}]}
    ]})");
    ASSERT_EQ(r.errors.size(), 3u) << joined(r.errors);
    EXPECT_EQ(r.errors[0].rfind("test.json: /objects/0/components/0/fields/count: ", 0), 0u);
    EXPECT_EQ(r.errors[1].rfind("test.json: /objects/0/components/0/fields/speed: ", 0), 0u);
    EXPECT_EQ(r.errors[2].rfind("test.json: /objects/1/components/0/type: ", 0), 0u);
}

TEST_F(SceneTest, MissingAndUnreadableFilesAreErrorsToo) {
    auto r = loadSceneFile(h.scene(), std::filesystem::path(PEELRUN_TEST_DATA) / "scenes" / "no_such_scene.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("no_such_scene.json: /: no such file"), std::string::npos) << r.errors[0];
    auto d = checkSceneFile(std::filesystem::path(PEELRUN_TEST_DATA) / "scenes");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(d[0].find(": /: not a file"), std::string::npos) << d[0];
}

} // namespace
} // namespace peel::scenetest
