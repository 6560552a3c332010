#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_check.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

using json = nlohmann::ordered_json;

// One misspelt name put into a kit scene, and what `check` must say of it:
// the place, and the words (the nearest valid name among them).
struct Plant {
    const char* pointer;
    json value;
    std::vector<std::string> said;
    const char* saidAt = nullptr; // where it is said, when not at the pointer itself
};

json readScene(const std::string& name) {
    std::ifstream in(assetsRoot() / "scenes" / name);
    return json::parse(in);
}

std::string check(const std::filesystem::path& file, int expected) {
    std::ostringstream out;
    EXPECT_EQ(runCheck({file.string()}, out), expected) << out.str();
    return out.str();
}

// Plants every name in a copy of the scene; the copy must fail naming each
// one where it is, with a suggestion, and the scene as shipped must pass.
void plantAndCheck(const std::string& scene, const std::vector<Plant>& plants) {
    ScratchFolder scratch;
    json doc = readScene(scene);
    std::filesystem::path unplanted = scratch / ("shipped-" + scene);
    std::ofstream(unplanted) << doc.dump(1);
    check(unplanted, 0);

    for (const Plant& p : plants)
        doc[json::json_pointer(p.pointer)] = p.value;
    std::filesystem::path planted = scratch / scene;
    std::ofstream(planted) << doc.dump(1);
    std::string out = check(planted, 1);
    std::istringstream lines(out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("warning: ")) all.push_back(line);
    for (const Plant& p : plants) {
        std::string place = planted.filename().string() + ": " + (p.saidAt ? p.saidAt : p.pointer) + ": ";
        auto line = std::find_if(all.begin(), all.end(),
                                 [&](const std::string& l) { return l.find(place) != std::string::npos; });
        ASSERT_NE(line, all.end()) << "nothing said at " << p.pointer << "\n" << out;
        for (const std::string& words : p.said)
            EXPECT_NE(line->find(words), std::string::npos) << *line;
    }
}

TEST(SceneNamesCheck, PlaygroundNamesResolveAgainstItsAvatarsModesAndTemplates) {
    std::vector<Plant> plants = {
        // A virtual input the avatar does not have (SimpleAvatarMovement, InteractionSenderController).
        {"/objects/15/components/7/fields/JumpButton", "Jmup", {"no virtual input", "\"Jmup\"", "\"Jump\""}},
        {"/objects/15/components/8/fields/InteractButton", "Interakt", {"\"Interact\""}},
        // A listener's method.
        {"/objects/15/components/4/fields/Inputs/5/value/OnPress/0/method",
         "SelectInCycel",
         {"\"SelectInCycle\""}},
        // A template path.
        {"/objects/15/components/4/fields/AvatarLayoutTemplate/template",
         "templates/kit/playground_layot.json",
         {"playground_layout.json"}},
        // A camera mode named by a listener's argument, and by a mode event.
        {"/objects/15/components/4/fields/Inputs/6/value/OnPress/0/argument",
         "Tpo",
         {"no mode named \"Tpo\"", "\"Top\""}},
        {"/objects/15/components/6/fields/ModeEvents",
         json::array({json{{"name", "Shouldr"}}}),
         {"\"Shoulder\""},
         "/objects/15/components/6/fields/ModeEvents/0/name"},
        // A value outside the range the inspector gives the field.
        {"/objects/15/components/5/fields/Configurations/0/value/DistanceLerp", 1.5, {"0 to 1"}},
    };
    plantAndCheck("kit-playground.json", plants);
}

TEST(SceneNamesCheck, LogicLinksAndAnimatorParametersResolve) {
    std::vector<Plant> plants = {
        {"/objects/15/components/0/fields/Links/0/SourceObjectPath", "/Bal", {"\"/Bal\"", "\"/Ball\""}},
        {"/objects/15/components/0/fields/Links/0/TargetParameterName", "Sped", {"\"Sped\"", "\"Speed\""}},
        {"/objects/15/components/0/fields/Links/1/SourceComponentType",
         "Animatr",
         {"\"Gauge\"", "\"Animator\""}},
        {"/objects/15/components/0/fields/Links/2/SourceParameterName",
         "Helth",
         {"ObjectHealthController", "\"Health\""}},
        // A chain through a reference and a vector, into a member the vector cannot be converted to.
        {"/objects/15/components/0/fields/Links/3",
         json{{"name", "position to size"},
              {"SourceObjectPath", "/Ball"},
              {"SourceComponentType", "Transform"},
              {"SourceParameterName", "position"},
              {"TargetObjectPath", "/Canvas/SpeedLabel"},
              {"TargetComponentType", "Text"},
              {"TargetParameterName", "fontSize"}},
         {"cannot be converted", "vector3"},
         "/objects/15/components/0/fields/Links/3/TargetParameterName"},
        // A state named by a button's listener.
        {"/objects/16/children/4/components/2/fields/onClick/0",
         json{{"target", {{"ref", "signalState"}}}, {"method", "StateName"}, {"argument", "wiat"}},
         {"ObjectStateController on \"Signal\" has no state named \"wiat\"", "\"wait\""},
         "/objects/16/children/4/components/2/fields/onClick/0/argument"},
        // The animator's own parameter name.
        {"/objects/13/components/0/fields/blendParameter", "Sped", {"no parameter \"Sped\"", "\"Speed\""}},
    };
    plantAndCheck("kit-logic.json", plants);
}

// A camera mode that leaves DistanceLerp at 0 never leaves its pivot: the
// scene still passes, with a warning at that mode.
TEST(SceneNamesCheck, AFieldLeftWhereItDoesNothingIsPointedOut) {
    ScratchFolder scratch;
    json doc = readScene("kit-playground.json");
    doc[json::json_pointer("/objects/15/components/5/fields/Configurations/1/value")].erase("DistanceLerp");
    std::filesystem::path file = scratch / "kit-playground.json";
    std::ofstream(file) << doc.dump(1);
    std::string out = check(file, 0);
    EXPECT_NE(out.find("warning: " + file.string() +
                       ": /objects/15/components/5/fields/Configurations/1/value: "
                       "CameraViewConfiguration.CameraConfiguration.DistanceLerp is left at 0, where it does "
                       "nothing"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Configurations/0"), std::string::npos) << out; // the modes that set it are fine
}

} // namespace
} // namespace peel::test
