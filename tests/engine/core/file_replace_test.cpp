/*
 * Exercises replaceFile on paths that are not plain files. The refused kinds share one loop, which
 * builds each path, attempts the write, and checks the reason given and that the entry kept its
 * type. The other test takes the accepted case, a dangling link, and reads back the file created
 * at its target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "engine/core/file_replace.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened also reads as an empty string.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is not a file of text is refused before anything is made beside it,
// and stays exactly what it was.
TEST(FileReplace, RefusesWhatIsNoRegularFileAndLeavesItAsItIs) {
    test::ScratchFolder scratch;
    struct Case {
        const char* title;
        std::function<fs::path()> make;
        const char* says;
    };
    // Order matters: the link to a FIFO points at the pipe made by the first case.
    const Case cases[] = {
        {"a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
             return scratch / "pipe";
         },
         "it is not a regular file (a FIFO)"},
        {"a device", [] { return fs::path("/dev/null"); }, "it is not a regular file (a device)"},
        {"a folder",
         [&] {
             fs::create_directory(scratch / "folder");
             return scratch / "folder";
         },
         "it is not a regular file (a folder)"},
        {"a link to a FIFO",
         [&] {
             fs::create_symlink(scratch / "pipe", scratch / "to-pipe");
             return scratch / "to-pipe";
         },
         "its target "},
        {"links in a loop",
         [&] {
             // A symbolic link may be made before its target exists, which lets the loop be closed
             // by the second one.
             fs::create_symlink(scratch / "loop-b", scratch / "loop-a");
             fs::create_symlink(scratch / "loop-a", scratch / "loop-b");
             return scratch / "loop-a";
         },
         "its symbolic links lead round in a loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::path path = c.make();
        // symlink_status does not follow links, so a link overwritten by a regular file would show
        // as a changed type.
        auto type = fs::symlink_status(path).type();
        std::string why;
        EXPECT_FALSE(replaceFile(path, "text", why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(path).type(), type);
    }
    EXPECT_TRUE(fs::is_fifo(scratch / "pipe"));
    for (auto& e : fs::directory_iterator(scratch.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(FileReplace, ALinkWithNoFileBehindItIsWrittenThrough) {
    test::ScratchFolder scratch;
    // The relative target resolves from the link's own folder, so the text must land in the
    // scratch folder, with the link still a link.
    fs::create_symlink("later.json", scratch / "link.json");
    std::string why;
    ASSERT_TRUE(replaceFile(scratch / "link.json", "new", why)) << why;
    EXPECT_TRUE(fs::is_symlink(scratch / "link.json"));
    EXPECT_EQ(contents(scratch / "later.json"), "new");
}

} // namespace
} // namespace peel
