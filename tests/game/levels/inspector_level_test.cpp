// The inspector over level 1, driven headless as a designer would drive it:
// tune the scraper, save the tuned level, press a panel operation; the game
// sees each change, and the saved level loads with the tuning in it.
#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/inspector/debug_draw.h"
#include "engine/inspector/inspector.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/render/camera.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

TEST(InspectorOnLevelOne, TuningReachesTheGameAndTheSavedLevelKeepsIt) {
    ScratchFolder scratch;
    const auto saved = scratch / "tuned.json";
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
}

// In a window (offscreen GL): F1 opens the inspector, a right click selects
// what is under the pointer, and the click is the inspector's, not the game's.
TEST(InspectorOnLevelOne, F1OpensItAndARightClickSelectsWhatIsUnderThePointer) {
    LevelRun::Options options;
    options.scene = "scenes/level1.json";
    options.window = true;
    LevelRun run("inspector-level1-window", options);
    if (!run.status().videoOk) GTEST_SKIP() << "no GL window (SDL_VIDEODRIVER=offscreen)";
    InspectorStage* stage = installInspector(run.engine());
    ASSERT_NE(stage, nullptr);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto key = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    };
    run.step();
    EXPECT_FALSE(stage->isOpen());
    key(SDLK_F1);
    run.step();
    ASSERT_TRUE(stage->isOpen());

    GameObject* scraper = stage->inspector().findByPath("Rig/Scraper");
    ASSERT_NE(scraper, nullptr);
    Camera* camera = Camera::main(scraper->scene());
    ASSERT_NE(camera, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    Vec2 at, unused;
    Vec3 p = scraper->transform().position();
    ASSERT_TRUE(projectLine(*camera, float(w) / float(h), Vec2(float(w), float(h)), {p, p, {}}, at, unused));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = int(at.x);
    click.button.y = int(at.y);
    push(click);
    run.step(2); // heard in one frame, done at the start of the next
    EXPECT_EQ(stage->inspector().selected(), scraper);
    EXPECT_FALSE(run.engine().find<Input>()->getMouseButton(1)) << "the game did not see the click";

    key(SDLK_F1);
    run.step();
    EXPECT_FALSE(stage->isOpen());
}

} // namespace
} // namespace peel::test
