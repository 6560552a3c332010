#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

// A script of `presses` mouse presses, all landing on frame 1 and released
// over the frames that follow (so that a great many releases stay pending
// the whole run), or an empty one.
std::filesystem::path writeScript(const ScratchFolder& folder, const std::string& name, int presses) {
    std::filesystem::path path = folder / name;
    std::ofstream out(path);
    out << "{\"version\": 1, \"events\": [";
    for (int i = 0; i < presses; ++i)
        out << (i ? ",\n" : "\n")
            << "{\"frame\": 1, \"type\": \"mouseButton\", \"button\": 0, \"action\": \"press\", "
            << "\"frames\": " << 1 + i % 599 << "}";
    out << "]}\n";
    return path;
}

// The player and the reader both scale with what a frame holds, not with all
// the script holds: 100,000 presses on one frame play 600 frames, and what
// the script adds to the program's memory is a small multiple of its file.
TEST(LongScript, ManyPressesOnOneFramePlayInMemoryNearTheFilesSize) {
    ScratchFolder folder;
    std::filesystem::path many = writeScript(folder, "many.json", 100000);
    std::filesystem::path none = writeScript(folder, "none.json", 0);
    auto play = [&](const std::filesystem::path& script) {
        return runPeelrun({"--headless", "--frames", "600", "--dt", "0.0166667", "--offline", "--settings",
                           (folder / "settings.json").string(), "--analytics",
                           (folder / "analytics.jsonl").string(), "--input", script.string()},
                          folder / "output.txt");
    };
    ChildRun base = play(none);
    ASSERT_EQ(base.code, 0) << base.output;
    ChildRun run = play(many);
    ASSERT_EQ(run.code, 0) << run.output;
    uint64_t fileBytes = std::filesystem::file_size(many);
    uint64_t added =
        run.peakResidentBytes > base.peakResidentBytes ? run.peakResidentBytes - base.peakResidentBytes : 0;
    // A whole document of the file took over ten times its size.
    EXPECT_LT(added, 5 * fileBytes) << "the script added " << added / 1024 << " KB for a file of "
                                    << fileBytes / 1024 << " KB";
}

} // namespace
} // namespace peel::test
