#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

// A scene of `count` spheres, every one a body placed at the same point.
std::filesystem::path heapScene(const ScratchFolder& folder, int count) {
    std::filesystem::path path = folder / ("heap" + std::to_string(count) + ".json");
    std::ofstream out(path);
    out << "{\"objects\": [";
    for (int i = 0; i < count; ++i)
        out << (i ? ",\n" : "\n") << "{\"name\": \"Ball" << i
            << "\", \"components\": [{\"type\": \"Rigidbody\"}, {\"type\": \"SphereCollider\"}]}";
    out << "]}\n";
    return path;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Every body of a heap overlaps every other, and a pair costs Bullet about
// 1.5 KB: kept whole, a thousand such spheres took 756 MB and two thousand
// four times that. Within the pair budget the memory a heap adds grows with
// its bodies, and the budget is told once per run.
TEST(HeapOfBodies, TakesMemoryInProportionToItsBodies) {
    ScratchFolder folder;
    auto play = [&](const std::filesystem::path& scene) {
        ChildRun run =
            runPeelrun({"--headless", "--frames", "60", "--dt", "0.0166667", "--scene", scene.string()},
                       folder / "output.txt");
        EXPECT_EQ(run.code, 0) << run.output;
        return run;
    };
    std::filesystem::path empty = folder / "empty.json";
    std::ofstream(empty) << "{\"objects\": []}\n";
    ChildRun base = play(empty);
    ChildRun small = play(heapScene(folder, 1000));
    ChildRun large = play(heapScene(folder, 2000));
    EXPECT_EQ(occurrences(small.output, "pair budget"), 1u) << small.output;
    EXPECT_EQ(occurrences(large.output, "pair budget"), 1u) << large.output;
    auto added = [&](const ChildRun& r) {
        return double(r.peakResidentBytes) - double(base.peakResidentBytes);
    };
    EXPECT_LT(large.peakResidentBytes, 1ull << 30);
    // Twice the bodies, about twice the memory (all their pairs: four times).
    EXPECT_LT(added(large), 2.6 * added(small))
        << "a heap of 1000 added " << added(small) / 1e6 << " MB, of 2000 " << added(large) / 1e6 << " MB";
}

} // namespace
} // namespace peel::test
