// Every shipped scene, loaded as the game loads it, saved back through the
// scene writer and loaded again, is the same scene object by object and field
// by field; the saved file passes `peelrun check`, and saving it once more
// writes the same text.
#include <sstream>

#include "engine/scene/scene_check.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_writer.h"
#include "level_run.h"
#include "support/scene_snapshot.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

struct Saved {
    SceneSnapshot snapshot;
    SceneWriteResult written;
};

Saved loadAndWrite(const std::string& name, const std::string& scene) {
    LevelRun::Options options;
    options.scene = scene;
    LevelRun run(name, options);
    EXPECT_TRUE(run.status().sceneOk) << scene;
    auto* scenes = run.engine().find<SceneManager>();
    auto origin = scenes ? scenes->activeSceneOrigin() : nullptr;
    EXPECT_NE(origin, nullptr) << scene;
    if (!origin) return {};
    Saved out;
    out.snapshot = SceneSnapshot::of(run.engine().scene());
    out.written = writeScene(run.engine().scene(), *origin);
    // Writing looks at the scene and leaves it as it was.
    EXPECT_EQ(joined(SceneSnapshot::differences(out.snapshot, SceneSnapshot::of(run.engine().scene()))), "")
        << scene;
    return out;
}

TEST(SceneRoundTrip, EveryShippedSceneSavesAndLoadsBackTheSame) {
    const auto scenes = std::filesystem::path(PEELRUN_SOURCE_ASSETS) / "scenes";
    ScratchFolder scratch;
    const auto out = scratch.path();
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(scenes)) {
        if (entry.path().extension() != ".json") continue;
        std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        ++count;
        Saved first = loadAndWrite(stem + "-loaded", "scenes/" + stem + ".json");
        ASSERT_TRUE(first.written.ok()) << joined(first.written.errors);
        // Unchanged, only what was made while playing stays behind.
        for (auto& n : first.written.notes)
            EXPECT_EQ(n.find("was not saved"), std::string::npos) << n;
        auto file = out / (stem + ".json");
        std::ofstream(file) << first.written.text;

        std::ostringstream check;
        EXPECT_EQ(runCheck({file.string()}, check), 0) << check.str();

        Saved second = loadAndWrite(stem + "-saved", file.string());
        EXPECT_EQ(joined(SceneSnapshot::differences(first.snapshot, second.snapshot)), "");
        EXPECT_EQ(second.written.text, first.written.text);
    }
    EXPECT_GE(count, 9);
}

} // namespace
} // namespace peel::test
