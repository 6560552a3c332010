#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/install_input.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/analytics.h"
#include "engine/services/reachability.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/install_ui.h"
#include "engine/ui/text.h"
#include "game/services/audio_manager.h"
#include "game/services/ga_script.h"
#include "game/services/is_manager.h"
#include "game/services/scraper_shop.h"
#include "game/services/ui_manager.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

const char* const GameSounds[] = {"cut",      "jump", "boost", "dead", "lost", "win",  "brick", "refuse",
                                  "stickman", "coin", "hit0",  "hit1", "hit2", "hit3", "hit4",  "hit5"};

// The boot scene and two levels made from the game's templates, as a
// level maker would: every scene carries the managers, so a level also runs
// on its own.
class GameTemplates : public ::testing::Test {
protected:
    GameTemplates() : assets("templates") {
        test::ensureClickListenerType();
        assets.copyFromSource("templates/game/managers.json");
        assets.copyFromSource("templates/game/level_ui.json");
        assets.copyFromSource("templates/game/shop_panel.json");
        assets.copyFromSource("sounds/catalogue/sfx.json");
        assets.copyFromSource("sounds/catalogue/music.json");
        assets.copyFromSource("sounds/music.json");
        for (const char* name : GameSounds)
            assets.copyFromSource(std::string("sounds/") + name + ".json");
        assets.write("scenes/boot.json", R"({"objects": [
          {"template": "templates/game/managers.json", "id": "managers"},
          {"id": "boot", "name": "Boot", "components": [{"type": "LevelLoader"}]}]})");
        for (int i = 1; i <= 2; ++i)
            assets.write("scenes/level" + std::to_string(i) + ".json", R"({"objects": [
              {"template": "templates/game/managers.json", "id": "managers"},
              {"template": "templates/game/level_ui.json", "id": "ui"},
              {"id": "press", "name": "Press", "active": false, "components": [{"type": "ClickListener"}]},
              {"id": "marker", "name": "Level)" + std::to_string(i) + R"("}]})");
        assets.write("scenes.json",
                     R"({"scenes": ["scenes/boot.json", "scenes/level1.json", "scenes/level2.json"]})");

        Engine& e = h.engine();
        InputOptions input;
        input.headless = true;
        input.screenSize = Vec2(540, 960);
        installInput(e, input);
        events = &installUi(e).eventSystem();
        installAudio(e, AudioOptions{true});
        settings = &e.own(std::make_unique<SettingsStore>(assets.root() / "settings.json"));
        e.own(std::make_unique<Analytics>(assets.root() / "analytics.jsonl", &e.time()));
        e.own(std::make_unique<Reachability>(false)).force(NetworkReachability::ReachableViaLocalAreaNetwork);
        auto fake = std::make_unique<test::FakeAds>();
        ads = fake.get();
        e.own<Advertising>(std::move(fake));
        SceneBootOptions boot;
        boot.sceneList = assets.root() / "scenes.json";
        scenes = &installSceneManager(e, boot);
    }

    GameObject* object(const std::string& rootName, const std::string& path = "") const {
        for (Transform* r : h.scene().roots()) {
            if (r->gameObject().name() != rootName) continue;
            if (path.empty()) return &r->gameObject();
            Transform* t = r->find(path);
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }
    int count(const std::string& rootName) const {
        int n = 0;
        for (Transform* r : h.scene().roots())
            n += r->gameObject().name() == rootName;
        return n;
    }
    std::string label() const {
        return object("LevelUI", "Level_panel/LevelPill/levelnum1")->getComponent<Text>()->text;
    }
    Button& button(const std::string& path) const { return *object("LevelUI", path)->getComponent<Button>(); }

    test::ScratchAssets assets;
    mutable test::Harness h;
    EventSystem* events = nullptr;
    SettingsStore* settings = nullptr;
    test::FakeAds* ads = nullptr;
    SceneManager* scenes = nullptr;
};

TEST_F(GameTemplates, TheTemplatesLoadAndWireUp) {
    h.step(2);
    ASSERT_EQ(scenes->activeSceneIndex(), 1) << (scenes->lastErrors().empty() ? "" : scenes->lastErrors()[0]);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
    h.step(); // the level's copy of the managers is gone at the end of its first frame
    EXPECT_EQ(count("Managers"), 1);
    ASSERT_TRUE(AudioManager::instance && GAScript::Instance && ISManager::instance);
    EXPECT_EQ(ISManager::instance->appKey, "local-test-app");
    // The boot scene's manager and the level's copy each initialise the service; the copy then leaves.
    EXPECT_EQ(ads->count("init local-test-app INTERSTITIAL"), 2);
    EXPECT_EQ(label(), "Level 1");

    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->win.get(), object("LevelUI", "win"));
    EXPECT_EQ(ui->lost.get(), object("LevelUI", "lost"));
    EXPECT_EQ(ui->Level_panel.get(), object("LevelUI", "Level_panel"));
    EXPECT_EQ(ui->levelnum1.get(),
              object("LevelUI", "Level_panel/LevelPill/levelnum1")->getComponent<RichTextLabel>());
    EXPECT_NE(object("LevelUI", "Level_panel/Coins/cointext")->getComponent<RichTextLabel>(), nullptr);
    EXPECT_FALSE(ui->win->activeSelf());
    EXPECT_FALSE(ui->lost->activeSelf());

    // Every sound the game asks for is in the catalogue with a real clip.
    for (const char* name : GameSounds) {
        SCOPED_TRACE(name);
        Sound* s = AudioManager::instance->find(name);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->clip);
        EXPECT_GT(s->clip->length(), 0.05f);
        AudioManager::instance->Play(name);
        EXPECT_TRUE(s->source->isPlaying());
    }
    EXPECT_TRUE(AudioManager::instance->find("cut")->loop); // paused and resumed, never stopped
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
}

// The first opening of the shop already names every swatch's price or state.
TEST_F(GameTemplates, TheShopOpensWithEverySwatchPricedOrInUse) {
    h.step(3);
    ASSERT_EQ(scenes->activeSceneIndex(), 1);
    GameObject* shop = object("LevelUI", "Shop");
    ASSERT_TRUE(shop);
    auto* logic = shop->getComponent<ScraperShop>();
    ASSERT_TRUE(logic);
    logic->Open(); // what the start screen's SHOP does
    h.step(2);
    ASSERT_TRUE(shop->activeInHierarchy());
    std::vector<std::string> labels;
    for (const auto& swatch : logic->swatches)
        if (swatch && swatch->activeInHierarchy())
            labels.push_back(swatch->getComponentInChildren<Text>()->text);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "<b>IN USE</b>");
    EXPECT_EQ(labels[1], "30 coins");
    EXPECT_EQ(labels[2], "60 coins");
}

TEST_F(GameTemplates, NextAndReplayButtonsDriveTheLevels) {
    h.step(3);
    ASSERT_EQ(scenes->activeSceneIndex(), 1);
    // Hidden panels take no clicks.
    EXPECT_FALSE(events->clickButton(button("win/NextButton")));

    UIManager::instance->_won();
    h.step();
    EXPECT_TRUE(events->clickButton(button("win/NextButton")));
    h.step(3);
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    EXPECT_EQ(label(), "Level 2");
    EXPECT_EQ(settings->getInt("level", 1), 2);
    EXPECT_EQ(settings->getInt("levelnumber", 1), 2);

    UIManager::instance->_lost();
    h.stepSeconds(1.6f);
    ASSERT_TRUE(object("LevelUI", "lost")->activeSelf());
    EXPECT_FALSE(object("LevelUI", "Level_panel")->activeSelf());
    EXPECT_TRUE(events->clickButton(button("lost/ReplayButton")));
    h.step(3);
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    EXPECT_FALSE(object("LevelUI", "lost")->activeSelf());
    EXPECT_EQ(settings->getInt("level", 1), 2);
    EXPECT_EQ(count("Managers"), 1);

    auto lines = test::readProgression(assets.root() / "analytics.jsonl");
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(lines, (std::vector<P>{{"start", "Level 1"},
                                     {"complete", "Level 1"},
                                     {"start", "Level 2"},
                                     {"fail", "Level 2"},
                                     {"start", "Level 2"}}));
}

} // namespace
} // namespace peel
