// The inspector over level 1, driven headless as a designer would drive it:
// tune the scraper, save the tuned level, press a panel operation; the game
// sees each change, and the saved level loads with the tuning in it.
#include <nlohmann/json.hpp>

#include "engine/inspector/inspector.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

TEST(InspectorOnLevelOne, TuningReachesTheGameAndTheSavedLevelKeepsIt) {
    const auto saved =
        std::filesystem::temp_directory_path() / ("peelrun_tuned_" + std::to_string(::getpid()) + ".json");
    const Vec3 tuned{0, 0, 3.5f};
    {
        LevelRun::Options options;
        options.scene = "scenes/level1.json";
        LevelRun run("inspector-level1", options);
        Inspector inspector(run.engine());
        GameObject* scraper = inspector.findByPath("Rig/Scraper");
        ASSERT_NE(scraper, nullptr);
        inspector.select(scraper);
        auto* movement = scraper->getComponent<ScraperMovement>();
        ASSERT_NE(movement, nullptr);
        EXPECT_TRUE(inspector.set(*movement, "velocity", Value(tuned)).ok);
        EXPECT_EQ(movement->velocity, tuned);

        SceneWriteResult written = inspector.save(saved);
        ASSERT_TRUE(written.ok()) << written.errors.front();
        auto doc = nlohmann::json::parse(written.text);
        nlohmann::json rig;
        for (auto& o : doc["objects"])
            if (o.value("id", "") == "rig") rig = o;
        EXPECT_EQ(rig["overrides"]["movement"]["fields"]["velocity"], nlohmann::json::parse("[0, 0, 3.5]"))
            << rig.dump();

        // The panel's REPLAY button calls restart: the level loads again at the end of the frame.
        auto* scenes = run.engine().find<SceneManager>();
        int loads = scenes->loadCount();
        ASSERT_NE(run.ui(), nullptr);
        EXPECT_TRUE(inspector.press(*run.ui(), "restart").ok);
        run.step();
        EXPECT_EQ(scenes->loadCount(), loads + 1);
    }
    LevelRun::Options options;
    options.scene = saved.string();
    LevelRun reloaded("inspector-level1-saved", options);
    ASSERT_TRUE(reloaded.status().sceneOk);
    GameObject* scraper = Inspector(reloaded.engine()).findByPath("Rig/Scraper");
    ASSERT_NE(scraper, nullptr);
    EXPECT_EQ(scraper->getComponent<ScraperMovement>()->velocity, tuned);
    std::filesystem::remove(saved);
}

} // namespace
} // namespace peel::test
