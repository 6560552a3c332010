/*
 * Runs the scene checker over files and folders and looks at two results: the number it returns
 * and the text it puts into the stream. An error makes the number 1, while warnings alone leave it
 * 0. Problem lines carry a path, a JSON pointer and a message, and the tests search for pieces of
 * them. The first tests read stored data; the link and warning tests build a scratch tree, which
 * must be declared the assets root before the checker runs.
 */
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/scene/scene_check.h"
#include "scene_fixture.h"
#include "support/scratch_folder.h"

namespace peel::scenetest {
namespace {

// The macro has to be a quoted literal, because it is joined to "/scenes/" while compiling.
std::string data(const std::string& rel) {
    return PEELRUN_TEST_DATA "/scenes/" + rel;
}

TEST_F(SceneTest, CheckWalksFoldersAndReportsOnlyScenesAndTemplates) {
    std::ostringstream out;
    EXPECT_EQ(runCheck({data("check")}, out), 1);
    std::string text = out.str();
    // This fragment ends in a newline, so it fixes the end of the message too; the other two may
    // be followed by more text on their lines.
    EXPECT_NE(text.find("check/sub/bad_scene.json: /objects/0/components/0/fields/count: expected a whole "
                        "number, got a string\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("check/sub/bad_scene.json: /objects/1/components/0/fields/otherObject: no object or "
                        "component with id \"nobody\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("check/sub/truncated.json: /: not valid JSON"), std::string::npos) << text;
    // Materials and the scene list are not scenes; the good files have nothing to say.
    EXPECT_EQ(text.find("material.json"), std::string::npos) << text;
    EXPECT_EQ(text.find("scenes.json"), std::string::npos) << text;
    // One fragment covers both good_scene.json and good_template.json.
    EXPECT_EQ(text.find("good_"), std::string::npos) << text;
    // One line per problem.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

TEST_F(SceneTest, CheckPassesGoodFilesAndNamesWhatItCannotCheck) {
    std::ostringstream ok;
    // Named directly, the scene list is accepted and counted among the 3 files, though it is
    // neither a scene nor a template.
    EXPECT_EQ(runCheck({data("check/good_scene.json"), data("check/sub/good_template.json"),
                        data("check/scenes.json")},
                       ok),
              0);
    EXPECT_EQ(ok.str(), "checked 3 files: no errors\n");

    std::ostringstream other;
    // The same kind of file that the folder walk passes over in silence is an error when named
    // directly, and so is a path that does not exist.
    EXPECT_EQ(runCheck({data("check/material.json"), data("nothing_here")}, other), 1);
    EXPECT_NE(other.str().find("material.json: /: not a scene or template"), std::string::npos)
        << other.str();
    EXPECT_NE(other.str().find("nothing_here: /: no such file or folder"), std::string::npos) << other.str();
}

// A scratch assets folder, and a folder beside it that is not assets.
class CheckLinks : public SceneTest {
protected:
    // The base fixture is set up first, then the assets root is pointed at the scratch folder.
    // Links are judged against that root, so it must be in place before a test calls runCheck.
    void SetUp() override {
        SceneTest::SetUp();
        base = scratch.path();
        std::filesystem::create_directories(base / "assets" / "scenes");
        std::filesystem::create_directories(base / "outside");
        setAssetsRoot(base / "assets");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(base / "assets" / "scenes" / "ok.json") << R"({"objects": [{"name": "Fine"}]})";
        // What a planted link would expose: read, it gives an error of its own.
        std::ofstream(base / "outside" / "secret.json") << R"({"objects": [{"name": 5}]})";
    }
    peel::test::ScratchFolder scratch;
    std::filesystem::path base;
};

TEST_F(CheckLinks, AFolderIsSearchedByTheLoadersRuleAndLinksOutAreNotRead) {
    // The link itself lies in the searched folder, but its target is under outside/, beyond the
    // assets root.
    std::filesystem::create_symlink(base / "outside" / "secret.json",
                                    base / "assets" / "scenes" / "planted.json");
    std::filesystem::create_symlink(base / "assets" / "scenes" / "ok.json",
                                    base / "assets" / "scenes" / "alias.json");
    std::ostringstream out;
    EXPECT_EQ(runCheck({(base / "assets" / "scenes").string()}, out), 1);
    std::string text = out.str();
    EXPECT_NE(text.find("planted.json: /: leads outside"), std::string::npos) << text;
    // Of the files here, secret.json alone has a number as a name, so an error at this pointer can
    // come only from following the planted link.
    EXPECT_EQ(text.find("/objects/0/name"), std::string::npos) << "the file behind the link was read:\n"
                                                               << text;
    EXPECT_EQ(text.find("alias.json"), std::string::npos) << "a link inside assets/ is fine:\n" << text;

    // A folder outside assets/ keeps its links inside itself.
    std::filesystem::create_directories(base / "outside" / "more");
    // Neither end of this link is in assets/. Its target is one level above the searched folder,
    // and that is enough for it to count as leading outside.
    std::filesystem::create_symlink(base / "outside" / "secret.json",
                                    base / "outside" / "more" / "link.json");
    std::ostringstream outside;
    EXPECT_EQ(runCheck({(base / "outside" / "more").string()}, outside), 1);
    EXPECT_NE(outside.str().find("link.json: /: leads outside"), std::string::npos) << outside.str();
}

// Objects 0 and 1 count: the first has a collider itself, the second has one on a child below its
// negative scale. Objects 2 and 3 have no collider, so neither the mirror nor the zero scale is
// mentioned.
TEST_F(CheckLinks, WarningsArePrintedButDoNotFailTheCheck) {
    std::ofstream(base / "assets" / "scenes" / "mirror.json")
        << R"({"objects": [{"scale": [-1, 1, 1], "components": [{"type": "BoxCollider"}]},
                           {"scale": [1, 1, -2], "children": [{"components": [{"type": "SphereCollider"}]}]},
                           {"scale": [-1, 1, 1], "//": "drawn only: nothing to say"},
                           {"scale": [0, 0, 0], "//": "no collider: may grow from nothing"}]})";
    std::ostringstream out;
    EXPECT_EQ(runCheck({(base / "assets" / "scenes" / "mirror.json").string()}, out), 0) << out.str();
    // Once per file, at the first place, with the count.
    EXPECT_NE(out.str().find("warning: "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("mirror.json: /objects/0/scale: a negative scale mirrors what is drawn"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("(2 such objects in this file)"), std::string::npos) << out.str();
    std::string text = out.str();
    // One warning stands for both objects, with one further line of output. A warning for each
    // object would make the count 3.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

} // namespace
} // namespace peel::scenetest
