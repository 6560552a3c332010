/*
 * Tests the peelrun program from outside, by running the real binary through a shell and judging
 * its exit code, printed text and the files it leaves. Each test builds its inputs in the
 * fixture's scratch folder, passes their paths as arguments and searches the merged output for
 * expected phrases. The tests hold the program to one convention: 0 for success, 1 for content
 * that fails to load or check, 2 for a command line it refuses. They cover option parsing, scene
 * and asset checks, refused files, exact replay, the inspector and the type listing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/scratch_folder.h"

namespace {

struct Outcome {
    // The program's exit code, or -1 when the pipe could not be opened or the process did not exit
    // normally.
    int code;
    std::string output; // stdout and stderr together
};

// A file that cannot be opened reads as an empty string, so a test that compares two results
// should also check that they hold something.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test has a folder of its own for the files it hands the game, and the
// game keeps its default settings and analytics in there too.
class CommandLine : public ::testing::Test {
protected:
    // Runs the real peelrun with the given arguments, headless and silent.
    Outcome peelrun(const std::string& args) {
        // The variables set in front apply to this one command only. The arguments are pasted in
        // unquoted, so the shell splits them at spaces; a path with a space in it would arrive as
        // two arguments. The closing redirection sends stderr into the same pipe.
        std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") +
                              folder.dataHomeVariable() + " " + PEELRUN_BINARY + " " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {-1, "popen failed"};
        std::string out;
        std::array<char, 4096> buf;
        size_t n;
        // Reads to the end before closing, so that a long listing cannot fill the pipe and leave
        // the program stuck or cut off. The byte count is passed to append because the buffer has
        // no terminating zero.
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
            out.append(buf.data(), n);
        int status = pclose(pipe);
        // A signal death seen here gives -1; if the shell reports it instead, the code is 128 plus
        // the signal number. Neither can pass for the 0, 1 or 2 the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
    std::filesystem::path scratch(const std::string& name) const { return folder / name; }

    peel::test::ScratchFolder folder;
};

TEST_F(CommandLine, HelpListsEveryOption) {
    Outcome r = peelrun("--help");
    EXPECT_EQ(r.code, 0);
    // A plain substring search: it proves that each name is mentioned, not how it is described.
    // The streamed option tells which one is missing.
    for (const char* option : {"--scene", "--headless", "--frames", "--dt", "--seed", "--log", "--settings",
                               "--input", "--record", "--analytics", "--offline", "--autoplay",
                               "--screenshot", "--inspect", "--select", "--edit", "--watch"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
    EXPECT_NE(r.output.find("check PATH..."), std::string::npos);
}

TEST_F(CommandLine, BadOptionsNameWhatAndExitTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Covers values that are missing, malformed or out of range, unknown options, and options that
    // exclude each other. Most messages are given only as far as their fixed beginning, so the
    // wording after it may change freely.
    for (Case c :
         {Case{"--frames abc", "--frames: expected a whole number, got 'abc'"},
          Case{"--frames", "--frames: expected N"}, Case{"--dt 0", "--dt: expected a frame length"},
          Case{"--dt -1", "--dt: expected a frame length"},
          Case{"--seed 1.5", "--seed: expected a whole number"},
          Case{"--width 3", "--width: expected a size"}, Case{"--bogus", "unknown option '--bogus'"},
          Case{"--headless=yes", "--headless takes no value"}, Case{"check", "check: name at least one"},
          Case{"--headless --inspect", "--inspect: the inspector needs a window, not --headless"},
          Case{"--headless --edit scenes/level1.json",
               "--edit: edit mode is the inspector's and needs a window"},
          Case{"--edit scenes/level1.json --scene scenes/level2.json", "--edit: it names the scene itself"},
          Case{"--edit", "--edit: expected SCENE"}}) {
        // Adds the arguments to any failure in this round, since all rounds fail on the same
        // source lines.
        SCOPED_TRACE(c.args);
        Outcome r = peelrun(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST_F(CommandLine, PlaysASceneHeadlessAndWritesTheLog) {
    auto log = scratch("run.log");
    // Thirty frames of 0.0166667 seconds make about half a second of game time.
    Outcome r =
        peelrun("--scene scenes/physics-sandbox.json --headless --frames 30 --dt 0.0166667 --seed 3 --log " +
                log.string());
    EXPECT_EQ(r.code, 0) << r.output;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("INFO: Loaded scene"), std::string::npos) << text.str();
}

TEST_F(CommandLine, AMissingOrBrokenSceneIsAnErrorNotACrash) {
    auto broken = scratch("broken.json");
    // Well-formed JSON with an unknown component type, so the failure comes from reading the
    // scene's content and not from parsing.
    std::ofstream(broken) << "{\"objects\": [{\"components\": [{\"type\": \"NoSuchThing\"}]}]}";
    Outcome r = peelrun("--headless --frames 5 --scene " + broken.string());
    // Exactly 1 is demanded, not just any failure, because a crash would also give a nonzero code.
    EXPECT_EQ(r.code, 1);
    // The error points into the file: first object, first component, its type.
    EXPECT_NE(r.output.find("/objects/0/components/0/type"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no scene could be loaded"), std::string::npos);
    Outcome missing = peelrun("--headless --frames 5 --scene scenes/not-there.json");
    EXPECT_EQ(missing.code, 1);
}

TEST_F(CommandLine, CheckReportsFilePointerAndExpectation) {
    auto bad = scratch("bad-scene.json");
    // The position has two numbers, and the expected pointer names that field of the first object.
    std::ofstream(bad) << "{\"objects\": [{\"position\": [1, 2]}]}";
    Outcome r = peelrun("check " + bad.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find(bad.string() + ": /objects/0/position: "), std::string::npos) << r.output;
    // The assets in the source tree must themselves pass, so a broken scene or template there
    // fails this test.
    Outcome good = peelrun(std::string("check ") + PEELRUN_SOURCE_ASSETS);
    EXPECT_EQ(good.code, 0) << good.output;
}

TEST_F(CommandLine, CheckResolvesAgainstTheAssetsFolderItIsGiven) {
    auto root = scratch("moved-assets");
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "templates" / "box.json") << R"({"object": {"name": "Box"}})";
    // The scene names its template relative to an assets root, not to its own folder under scenes.
    std::ofstream(root / "scenes" / "s.json") << R"({"objects": [{"template": "templates/box.json"}]})";
    std::string scene = (root / "scenes" / "s.json").string();
    Outcome moved = peelrun("--assets " + root.string() + " check " + scene);
    EXPECT_EQ(moved.code, 0) << moved.output;
    // The same scene without --assets: the template is looked for in the default assets, where it
    // does not exist, even though the right file lies one folder up from the scene.
    Outcome builtIn = peelrun("check " + scene);
    EXPECT_EQ(builtIn.code, 1);
    EXPECT_NE(builtIn.output.find("template file \"templates/box.json\" not found"), std::string::npos)
        << builtIn.output;
    // An option that only makes sense for playing is refused with 2 rather than ignored.
    Outcome other = peelrun("--frames 3 check " + scene);
    EXPECT_EQ(other.code, 2);
    EXPECT_NE(other.output.find("check: --frames does not apply to check"), std::string::npos)
        << other.output;
    // The order matters: what follows check is taken as its paths, so --assets there gets a
    // message of its own.
    Outcome after = peelrun("check --assets " + root.string() + " " + scene);
    EXPECT_EQ(after.code, 2);
    EXPECT_NE(after.output.find("check: --assets is an option: give it before check"), std::string::npos)
        << after.output;
}

// A game's own folder stacked over the stock assets: its scene uses the
// kit's templates as they are, in `check` and in play; folders that cannot
// serve are named and refused before anything runs.
TEST_F(CommandLine, AssetsFoldersStackAGameOverTheStockAssets) {
    auto game = scratch("mygame");
    std::filesystem::create_directories(game / "scenes");
    // The scene uses a template that the game's folder does not contain, so it loads only if the
    // lookup goes on to the second folder.
    std::ofstream(game / "scenes" / "mine.json")
        << R"({"objects": [{"template": "templates/kit/humanoid_animated.json", "name": "Figure"}]})";
    const std::string stack = "--assets " + game.string() + " --assets " + PEELRUN_SOURCE_ASSETS;
    Outcome checked = peelrun(stack + " check " + (game / "scenes").string());
    EXPECT_EQ(checked.code, 0) << checked.output;
    auto log = scratch("run.log");
    // The scene path is relative here and exists only in the game's folder, while its template
    // exists only in the stock one; playing it needs both.
    Outcome played =
        peelrun(stack + " --headless --frames 10 --scene scenes/mine.json --log " + log.string());
    EXPECT_EQ(played.code, 0) << played.output;
    EXPECT_NE(slurp(log).find("INFO: Loaded scene"), std::string::npos) << slurp(log);
    // Alone, the game's folder lacks the kit's templates.
    Outcome alone = peelrun("--assets " + game.string() + " check " + (game / "scenes").string());
    EXPECT_EQ(alone.code, 1);

    std::ofstream(scratch("file.txt")) << "not a folder";
    struct Case {
        std::string args;
        std::string message;
    };
    // In order: a folder that does not exist, a plain file, one folder given twice, and an empty
    // name. The third differs only by a trailing slash, so comparing the two names as text would
    // miss it.
    for (const Case& c : {Case{"--assets " + scratch("nowhere").string(),
                               "--assets: '" + scratch("nowhere").string() + "' does not exist"},
                          Case{"--assets " + scratch("file.txt").string(), "' is not a folder"},
                          Case{"--assets " + game.string() + " --assets " + game.string() + "/",
                               "--assets: '" + game.string() + "/' is the same folder as '" + game.string() +
                                   "', given before it"},
                          Case{"--assets=", "--assets: expected a folder, got an empty name"}}) {
        SCOPED_TRACE(c.args);
        // Each bad folder is tried in play and with check, as both must refuse it with 2.
        Outcome r = peelrun(c.args + " --headless --frames 1");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        Outcome check = peelrun(c.args + " check " + game.string());
        EXPECT_EQ(check.code, 2);
    }
}

// Where a file enters from the command line, what is no regular file is
// named and refused, and nothing of the player's is moved.
TEST_F(CommandLine, SpecialFilesAreRefusedWhereverAFileEnters) {
    auto dir = scratch("special");
    std::filesystem::create_directories(dir / "profile");
    std::ofstream(dir / "profile" / "notes.txt") << "mine";
    auto fifo = dir / "pipe.json";
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The program has to look at the file type before it opens the file, or this test
    // would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string profile = (dir / "profile").string();
    // The bindings beside the settings: a folder in one place, a FIFO in another.
    std::filesystem::create_directories(dir / "bound-folder" / "bindings.json");
    std::filesystem::create_directories(dir / "bound-fifo");
    ASSERT_EQ(::mkfifo((dir / "bound-fifo" / "bindings.json").c_str(), 0600), 0);
    struct Case {
        std::string args, says;
    };
    // The bound cases name a settings.json that does not exist, so the refusal can only come from
    // the bindings.json beside it. The device /dev/zero never reaches an end, so reading it whole
    // would not finish.
    const Case cases[] = {
        {"--settings " + profile, "--settings: Settings file " + profile + ": not a regular file (a folder)"},
        {"--settings /dev/zero", "--settings: Settings file /dev/zero: not a regular file (a device)"},
        {"--settings " + fifo.string(), "not a regular file (a FIFO)"},
        {"--settings " + (dir / "bound-folder" / "settings.json").string(),
         "--settings: Bindings file " + (dir / "bound-folder" / "bindings.json").string() +
             ": not a regular file (a folder)"},
        {"--settings " + (dir / "bound-fifo" / "settings.json").string(),
         "--settings: Bindings file " + (dir / "bound-fifo" / "bindings.json").string() +
             ": not a regular file (a FIFO)"},
        {"--input /dev/zero", "/dev/zero: /: not a regular file (a device)"},
        {"--input " + fifo.string(), "pipe.json: /: not a regular file (a FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The good options come first and the refused one last; analytics are pointed into the
        // scratch folder.
        Outcome r = peelrun("--headless --frames 2 --analytics " + (dir / "a.jsonl").string() + " " + c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // From here on the test checks that the refused runs changed nothing: folders are still
    // folders, FIFOs still FIFOs, and the note keeps its text.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "profile"));
    EXPECT_EQ(slurp(dir / "profile" / "notes.txt"), "mine");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "bound-folder" / "bindings.json"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "bound-fifo" / "bindings.json"));
    // A refused run must not leave a fresh settings file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir / "bound-fifo" / "settings.json"));
    // No entry may have been set aside under a name containing .bad-. The iterator lists only the
    // top level of the folder, not what lies inside its subfolders.
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
}

TEST_F(CommandLine, TheScriptBeingPlayedIsNeverRecordedOver) {
    auto script = scratch("played.json");
    const std::string text =
        R"({"events": [{"frame": 1, "type": "key", "key": "Space", "action": "press"}]})";
    std::ofstream(script) << text;
    // The extra dot gives a different spelling of the same file, so the program has to compare the
    // files and not the strings.
    auto sameByAnotherName = script.parent_path() / "." / script.filename();
    Outcome r = peelrun("--headless --frames 3 --input " + script.string() + " --record " +
                        sameByAnotherName.string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--record: '" + sameByAnotherName.string() + "' is the script --input plays"),
              std::string::npos)
        << r.output;
    // The refusal must come before the recording is opened, since opening it for writing could
    // already have emptied the script.
    EXPECT_EQ(slurp(script), text);
}

TEST_F(CommandLine, ALevelThatFailsToLoadEndsTheRunWithOne) {
    auto root = scratch("broken-level-assets");
    std::filesystem::create_directories(root / "scenes");
    // The boot scene itself is valid; the fault sits in the next scene on the list, whose
    // Rigidbody has a mass of 0. The run thus starts well and fails only when the level is loaded
    // during play.
    std::ofstream(root / "scenes.json") << R"({"scenes": ["scenes/boot.json", "scenes/level1.json"]})";
    std::ofstream(root / "scenes" / "boot.json")
        << R"({"objects": [{"components": [{"type": "LevelLoader"}]}]})";
    std::ofstream(root / "scenes" / "level1.json")
        << R"({"objects": [{"components": [{"type": "Rigidbody", "fields": {"mass": 0}}]}]})";
    Outcome r = peelrun("--headless --frames 5 --assets " + root.string() + " --settings " +
                        (root / "s.json").string() + " --analytics " + (root / "a.jsonl").string());
    // The exit code must remember a failure that happened in the middle of the run, although the
    // first scene had loaded.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(
        r.output.find("level1.json: /objects/0/components/0/fields/mass: expected a number above 0, got 0"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 scene load failed"), std::string::npos) << r.output;
}

// Same seed, same frame length, same input: the same run. The bot plays the
// first level; both runs must log and report exactly the same.
TEST_F(CommandLine, AFixedFrameLengthReplaysARunExactly) {
    // First index: the run. Second index: 0 for its log, 1 for its analytics.
    std::string runs[2][2];
    for (int i = 0; i < 2; ++i) {
        // Each run gets its own settings file, so the second cannot start from anything the first
        // one saved.
        auto settings = scratch("same-settings" + std::to_string(i) + ".json");
        auto analytics = scratch("same-analytics" + std::to_string(i) + ".jsonl");
        auto log = scratch("same" + std::to_string(i) + ".log");
        Outcome r =
            peelrun("--headless --autoplay --offline --frames 1500 --dt 0.0166667 --seed 9 --settings " +
                    settings.string() + " --analytics " + analytics.string() + " --log " + log.string());
        ASSERT_EQ(r.code, 0) << r.output;
        runs[i][0] = slurp(log);
        runs[i][1] = slurp(analytics);
    }
    // Two empty files would also be equal; this makes sure there is something to compare.
    EXPECT_FALSE(runs[0][1].empty());
    EXPECT_EQ(runs[0][0], runs[1][0]);
    EXPECT_EQ(runs[0][1], runs[1][1]);
}

} // namespace

TEST_F(CommandLine, TheInspectorDrawsOverAWindowedRun) {
    // Binary mode and raw bytes, as the files read are PNG images.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string run = "--scene scenes/level1.json --frames 3 --dt 0.0166667 --screenshot ";
    auto plain = scratch("no-inspector.png"), inspected = scratch("inspector.png");
    // Both runs share scene, frame count and frame length, so the inspector options are the
    // intended difference between the pictures.
    Outcome a = peelrun(run + plain.string());
    Outcome b = peelrun(run + inspected.string() + " --inspect --select Rig/Scraper");
    ASSERT_EQ(a.code, 0) << a.output;
    ASSERT_EQ(b.code, 0) << b.output;
    EXPECT_EQ(b.output.find("WARNING"), std::string::npos) << b.output;
    ASSERT_TRUE(std::filesystem::exists(inspected));
    EXPECT_NE(read(plain), read(inspected)) << "the inspector is in the picture";

    // Over GLES too, and the game's own GL checks (the screenshot's read) still pass.
    std::filesystem::remove(inspected);
    Outcome gles = peelrun(run + inspected.string() + " --gles --inspect --select Rig/Scraper");
    ASSERT_EQ(gles.code, 0) << gles.output;
    EXPECT_EQ(gles.output.find("ERROR"), std::string::npos) << gles.output;
    EXPECT_TRUE(std::filesystem::exists(inspected)) << gles.output;

    // A selection that matches no object is only reported; the run still ends with 0.
    Outcome missing = peelrun(run + inspected.string() + " --inspect --select Rig/Nobody");
    EXPECT_EQ(missing.code, 0);
    EXPECT_NE(missing.output.find("Inspector: no object at \"Rig/Nobody\" to select"), std::string::npos)
        << missing.output;
}

// docs/components.md is what `peelrun types` prints; regenerate it when a
// registration changes.
TEST_F(CommandLine, ComponentsPageMatchesTheTypeListing) {
    Outcome r = peelrun("types");
    ASSERT_EQ(r.code, 0) << r.output;
    // Goes up two levels from the test data folder to reach docs.
    std::filesystem::path page =
        std::filesystem::path(PEELRUN_TEST_DATA) / ".." / ".." / "docs" / "components.md";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    std::stringstream committed;
    committed << in.rdbuf();
    // Compares inside EXPECT_TRUE so that a mismatch prints the short advice and not two whole
    // pages. The output includes stderr, so a stray warning also makes the page differ.
    EXPECT_TRUE(committed.str() == r.output)
        << "docs/components.md is stale: regenerate it with ./build/peelrun types > docs/components.md";
}

TEST_F(CommandLine, TypeListingNamesFieldsEventsAndOperations) {
    Outcome md = peelrun("types");
    ASSERT_EQ(md.code, 0);
    // Samples of the Markdown: component headings, an event with its argument types, an operation
    // without arguments, and a field with its type and value.
    for (const char* line :
         {"### `ObjectHealthController`", "| `OnHealthChanged` | float, float |",
          "| `SetFullHealth` | none |", "| `MaxFPS` | integer | `30` |", "### `Transform`"})
        EXPECT_NE(md.output.find(line), std::string::npos) << line;

    Outcome js = peelrun("types --json");
    ASSERT_EQ(js.code, 0);
    // Searching backwards from position 0 can match only at the very start, so the output must
    // open with this text and nothing printed before it. A failure shows just the first 200
    // characters.
    EXPECT_EQ(js.output.rfind("{\n  \"types\": [", 0), 0u) << js.output.substr(0, 200);
    EXPECT_NE(js.output.find("\"name\": \"ObjectHealthController\""), std::string::npos);
    EXPECT_NE(js.output.find("\"kind\": \"component\""), std::string::npos);
    EXPECT_NE(js.output.find("\"kind\": \"enumeration\""), std::string::npos);

    Outcome bad = peelrun("types --yaml");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("types: unknown option '--yaml'"), std::string::npos) << bad.output;
}
