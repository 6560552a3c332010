/*
 * Writes progression events to a file in a scratch folder and reads them back as one JSON object
 * per line. A harness supplies the clock where the time matters. The tests cover the content and
 * key order of a line, appending by a later instance, a last line without its line break, and
 * paths that cannot be written, where the call returns false and a warning is logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/services/analytics.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {
namespace fs = std::filesystem;

// Parses each line by itself, so two objects joined on one line, or an empty line, make parse
// throw and fail the test. A file that cannot be opened gives an empty list, which the size checks
// catch.
std::vector<nlohmann::json> readLines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { file = scratch / "analytics.jsonl"; }
    peel::test::ScratchFolder scratch;
    fs::path file;
};

TEST_F(AnalyticsTest, ProgressionEventsAreAppendedAsJsonLines) {
    test::Harness h(0.1f);
    Analytics analytics(file, &h.time());
    analytics.initialize();
    analytics.progression(Analytics::Status::Start, "Level 1");
    h.step(15); // 1.5 s of real time, in steps that floats cannot add up exactly
    analytics.progression(Analytics::Status::Fail, "Level 1");
    analytics.progression(Analytics::Status::Complete, "Level \"2\"");

    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"event":"progression","status":"start","label":"Level 1","time":0})"));
    EXPECT_EQ(lines[1]["status"], "fail");
    // Compared without tolerance. 0.1f is really about 0.1000000015, so 15 times that as a double
    // is about 1.50000002 and would fail.
    EXPECT_EQ(lines[1]["time"].get<double>(), 1.5);
    EXPECT_EQ(lines[2]["status"], "complete");
    EXPECT_EQ(lines[2]["label"], "Level \"2\"");

    // The keys come in the documented order.
    std::ifstream in(file);
    // Compared as raw text because nlohmann::json sorts object keys, which would hide the written
    // order.
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(
        first.rfind("{\"event\":\"progression\",\"status\":\"start\",\"label\":\"Level 1\",\"time\":", 0), 0u)
        << first;
}

TEST_F(AnalyticsTest, ASecondRunAppendsToTheSameFile) {
    {
        // The scope ends the first instance before the second one starts, like two runs in turn.
        Analytics a(file);
        a.progression(Analytics::Status::Start, "Level 1");
    }
    Analytics b(file);
    b.progression(Analytics::Status::Complete, "Level 1");
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[1]["status"], "complete");
}

TEST_F(AnalyticsTest, AnUnwritableFileWarnsOnceAndTheGameGoesOn) {
    LogCapture log;
    // Ordinary folders cannot be made under /proc, so this path fails for root too.
    Analytics a(fs::path("/proc/peel-no-such-place/analytics.jsonl"));
    EXPECT_FALSE(a.progression(Analytics::Status::Start, "Level 1"));
    EXPECT_FALSE(a.progression(Analytics::Status::Fail, "Level 1"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "/proc/peel-no-such-place/analytics.jsonl"));
}

TEST_F(AnalyticsTest, ANamedFileGoesOnlyIntoAFolderThatIsThere) {
    fs::path folder = file.string() + ".d";
    LogCapture log;
    Analytics a(folder / "deeper" / "analytics.jsonl");
    EXPECT_FALSE(a.progression(Analytics::Status::Start, "Level 1"));
    // Checking the upper folder is enough: `deeper` could not exist without it.
    EXPECT_FALSE(fs::exists(folder)) << "made folders the player did not ask for";
    EXPECT_TRUE(log.contains(LogLevel::Warning, (folder / "deeper" / "analytics.jsonl").string()));
}

TEST_F(AnalyticsTest, AnEventNeverJoinsAnUnfinishedLastLine) {
    // The text has no line break at its end. An event written straight after it would share its
    // line, and readLines would throw.
    std::ofstream(file, std::ios::binary)
        << R"({"event":"progression","status":"start","label":"Level 1","time":0})";
    Analytics a(file);
    ASSERT_TRUE(a.progression(Analytics::Status::Fail, "Level 1"));
    // A second event shows that the break is put in once: an empty line in between would fail to
    // parse.
    ASSERT_TRUE(a.progression(Analytics::Status::Start, "Level 1"));
    auto lines = readLines(file); // each line its own JSON object
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["status"], "fail");
    EXPECT_EQ(lines[2]["status"], "start");
}

} // namespace
} // namespace peel
