#include <sstream>

#include "engine/scene/scene_check.h"
#include "scene_fixture.h"

namespace peel::scenetest {
namespace {

std::string data(const std::string& rel) { return std::string(PEELRUN_TEST_DATA) + "/scenes/" + rel; }

TEST_F(SceneTest, CheckWalksFoldersAndReportsOnlyScenesAndTemplates) {
    std::ostringstream out;
    EXPECT_EQ(runCheck({data("check")}, out), 1);
    std::string text = out.str();
    EXPECT_NE(text.find("check/sub/bad_scene.json: /objects/0/components/0/fields/count: expected a whole number, got a string\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("check/sub/bad_scene.json: /objects/1/components/0/fields/otherObject: no object or component with id \"nobody\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("check/sub/truncated.json: /: not valid JSON"), std::string::npos) << text;
    // Materials and the scene list are not scenes; the good files have nothing to say.
    EXPECT_EQ(text.find("material.json"), std::string::npos) << text;
    EXPECT_EQ(text.find("scenes.json"), std::string::npos) << text;
    EXPECT_EQ(text.find("good_"), std::string::npos) << text;
    // One line per problem.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

TEST_F(SceneTest, CheckPassesGoodFilesAndNamesWhatItCannotCheck) {
    std::ostringstream ok;
    EXPECT_EQ(runCheck({data("check/good_scene.json"), data("check/sub/good_template.json"), data("check/scenes.json")}, ok), 0);
    EXPECT_EQ(ok.str(), "checked 3 files: no errors\n");

    std::ostringstream other;
    EXPECT_EQ(runCheck({data("check/material.json"), data("nothing_here")}, other), 1);
    EXPECT_NE(other.str().find("material.json: /: not a scene or template"), std::string::npos) << other.str();
    EXPECT_NE(other.str().find("nothing_here: /: no such file or folder"), std::string::npos) << other.str();
}

} // namespace
} // namespace peel::scenetest
