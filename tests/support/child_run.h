#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace peel::test {

// What a finished child process left: its exit code (-1 when it did not
// exit, as when a signal killed it), everything it wrote, and the most
// memory it held resident at once.
struct ChildRun {
    int code = -1;
    std::string output; // stdout and stderr together
    uint64_t peakResidentBytes = 0;
};

// Runs the real peelrun with `args`, headless devices and a silent sound
// card, its output into `outputFile`, and waits for it. The peak is the
// child's own (wait4), so memory a test measures is that of one run alone.
ChildRun runPeelrun(const std::vector<std::string>& args, const std::filesystem::path& outputFile);

} // namespace peel::test
