#pragma once
#include <filesystem>
#include <string>

namespace peel::test {

// A folder of one test's own under the system's temporary folder, made fresh
// and empty when the test starts and removed with all it holds when it ends.
// Its name carries the running test's name and a part the system picks to be
// unique, so tests run side by side (ctest -j, other checkouts on the same
// machine, one test run twice at once) never share a file.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // The environment a program started from the test runs with, so that
    // what it keeps by default (settings, analytics) lands in here and not
    // in the user's own data folder: "XDG_DATA_HOME='<folder>/data'".
    std::string dataHomeVariable() const;

private:
    std::filesystem::path path_;
};

} // namespace peel::test
