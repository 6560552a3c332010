#include <filesystem>

#include "engine/scene/scene_file.h"
#include "engine/ui/text.h"
#include "game/scraper/coins.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

// A short level from a scene file: every game component is wired by its
// registered field names, and a whole run is played on real physics.
class ShortLevel : public ScraperTest {
public:
    void SetUp() override {
        // From the test data folder, not __FILE__: a cached compile may give
        // that relative to another folder than the one the test runs in.
        const auto file = std::filesystem::path(PEELRUN_TEST_DATA).parent_path() / "game" / "scraper" /
                          "data" / "short_level.json";
        SceneLoadResult result = loadSceneFile(h.scene(), file);
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    }
    // By path from a root, inactive objects included.
    GameObject& named(std::string_view path) {
        const size_t slash = path.find('/');
        const std::string_view root = path.substr(0, slash);
        for (Transform* r : h.scene().roots()) {
            if (r->gameObject().name() != root) continue;
            if (slash == std::string_view::npos) return r->gameObject();
            if (Transform* t = r->find(path.substr(slash + 1))) return t->gameObject();
        }
        ADD_FAILURE() << "no object " << path;
        return h.scene().roots().front()->gameObject();
    }
};

TEST_F(ShortLevel, StrokeLaunchesASpiralThatBurstsTheWallAndTheRunIsWon) {
    auto* listener = named("Control").getComponent<ClickListener>();
    ASSERT_TRUE(listener);
    EXPECT_EQ(ClickListener::instance.get(), listener);
    GameObject& body = named("Scraper");
    GameObject& wall = named("Wall");
    GameObject& coin = named("Coin");
    auto* label = named("LevelCanvas/LevelPanel/CoinLabel").getComponent<Text>();

    h.step(); // frozen
    EXPECT_EQ(body.transform().position(), Vec3(0, 0.5f, 0));
    press();
    h.step(60);
    Ref<GameObject> spiral = listener->spiralGenerator;
    ASSERT_TRUE(spiral);
    EXPECT_GT(spiral->getComponent<MeshGenerator>()->vertices().size(), 200u);
    release();
    h.step();
    EXPECT_FALSE(listener->spiralGenerator);

    // The launched spiral collects the coin on its way and bursts the wall;
    // the scraper drives on through the gap.
    ASSERT_GT(stepUntil([&] { return !wall.getComponent<BoxCollider>()->enabled(); }, 120), 0);
    EXPECT_TRUE(spiral->getComponent<Spirel_>()->istrigger);
    EXPECT_EQ(coin.transform().parent(), nullptr);
    EXPECT_EQ(label->getText(), " 1");
    ASSERT_GT(stepUntil([&] { return body.transform().position().z > 8; }, 600), 0);
    EXPECT_TRUE(body.getComponent<ScraperMovement>()->enabled());

    // The finish: the camera turns to its view, the win follows 5 s later.
    ASSERT_GT(stepUntil([&] { return !listener->_input; }, 600), 0);
    GameObject& win = named("LevelCanvas/Win");
    ASSERT_TRUE(UIManager::instance);
    EXPECT_EQ(&UIManager::instance->gameObject(), &named("LevelCanvas"));
    EXPECT_FALSE(win.activeSelf());
    h.stepSeconds(5.1f);
    EXPECT_TRUE(win.activeSelf());
    EXPECT_FALSE(named("LevelCanvas/LevelPanel").activeSelf());
    EXPECT_FALSE(listener->enabled());
}

TEST_F(ShortLevel, HoldingIntoTheWallCrashes) {
    auto* listener = named("Control").getComponent<ClickListener>();
    h.step();
    press();
    // The spiral is never launched: the scraper reaches the wall first.
    ASSERT_GT(stepUntil([&] { return !named("Scraper").getComponent<ScraperMovement>()->enabled(); }, 900),
              0);
    EXPECT_TRUE(named("Wall").getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(listener->stop);
    // The part came loose and is thrown up, away from the wall.
    GameObject& part = named("PartA");
    ASSERT_TRUE(part.getComponent<Rigidbody>());
    EXPECT_EQ(part.transform().parent(), nullptr);
    EXPECT_GT(part.getComponent<Rigidbody>()->velocity().y, 1);
    EXPECT_LE(part.getComponent<Rigidbody>()->velocity().z, 0);
    // The body stopped at the wall instead of driving on into it.
    const float stoppedAt = named("Scraper").transform().position().z;
    h.stepSeconds(1.6f);
    EXPECT_NEAR(named("Scraper").transform().position().z, stoppedAt, 0.2f);
    EXPECT_TRUE(named("LevelCanvas/Lost").activeSelf());
}

} // namespace
} // namespace peel::test
