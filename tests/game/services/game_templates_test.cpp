#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/install_input.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/analytics.h"
#include "engine/services/reachability.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/install_ui.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scraper/level_score.h"
#include "game/services/audio_manager.h"
#include "game/services/coin_wallet.h"
#include "game/services/ga_script.h"
#include "game/services/is_manager.h"
#include "game/services/pause_menu.h"
#include "game/services/scraper_shop.h"
#include "game/services/shop_category.h"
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

    // Finds hidden objects too, as the checks on closed panels need. The first root with the name
    // decides: if the path is missing under it, the result is null and no later root of that name
    // is tried.
    GameObject* object(const std::string& rootName, const std::string& path = "") const {
        for (Transform* r : h.scene().roots()) {
            if (r->gameObject().name() != rootName) continue;
            if (path.empty()) return &r->gameObject();
            Transform* t = r->find(path);
            return t ? &t->gameObject() : nullptr;
        }
        return nullptr;
    }
    // Each match adds one, so a copy of the managers that failed to leave shows up as 2.
    int count(const std::string& rootName) const {
        int n = 0;
        for (Transform* r : h.scene().roots())
            n += r->gameObject().name() == rootName;
        return n;
    }
    // Needs a level scene to be loaded; in the boot scene there is no LevelUI and the lookup gives
    // null.
    std::string label() const {
        return object("LevelUI", "Level_panel/LevelPill/levelnum1")->getComponent<Text>()->text;
    }
    Button& button(const std::string& path) const { return *object("LevelUI", path)->getComponent<Button>(); }

    // Declared before the harness so that it is destroyed after it: the engine's services hold
    // paths into this folder.
    test::ScratchAssets assets;
    // Mutable because the const lookups above go through its scene.
    mutable test::Harness h;
    EventSystem* events = nullptr;
    SettingsStore* settings = nullptr;
    test::FakeAds* ads = nullptr;
    SceneManager* scenes = nullptr;
};

TEST_F(GameTemplates, TheTemplatesLoadAndWireUp) {
    h.step(2);
    // On failure the scene manager's first load error is printed, which usually names the broken
    // template.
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
    // These compare the references stored in the template with the objects found by path, so a
    // renamed or moved panel fails here.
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
    EXPECT_EQ(labels[1], "15 coins");
    EXPECT_EQ(labels[2], "30 coins");
}

// Every shelf opens on its tab with its own items: the price or state under
// each, and the item's look drawn on the swatch's face.
TEST_F(GameTemplates, EveryShelfShowsItsItemsAndTheirLooks) {
    h.step(3);
    ASSERT_EQ(scenes->activeSceneIndex(), 1);
    auto* logic = object("LevelUI", "Shop")->getComponent<ScraperShop>();
    ASSERT_TRUE(logic);
    logic->Open();
    h.step(2);
    const auto shown = [&] {
        std::vector<std::string> labels;
        for (const auto& swatch : logic->swatches)
            if (swatch && swatch->activeInHierarchy())
                labels.push_back(swatch->transform().find("Label")->gameObject().getComponent<Text>()->text);
        return labels;
    };
    const auto pieces = [&](int swatch) {
        int n = 0;
        Transform* face = logic->swatches[size_t(swatch)]->transform().find("Face");
        for (int i = 0; i < face->childCount(); ++i)
            n += face->child(i)->gameObject().activeSelf();
        return n;
    };
    EXPECT_EQ(shown().size(), 6u); // the colours
    EXPECT_EQ(pieces(1), 0);       // a colour is the face itself
    logic->ShowShelf(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"<b>IN USE</b>", "45 coins", "85 coins", "135 coins"}));
    EXPECT_EQ(pieces(0), 1); // the plain plate
    EXPECT_EQ(pieces(1), 6); // the saw: its back and five teeth
    logic->ShowShelf(2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"<b>IN USE</b>", "35 coins", "70 coins", "120 coins"}));
    EXPECT_EQ(pieces(1), 12); // rings of turf and stripes
    logic->ShowShelf(3);
    EXPECT_EQ(shown(), (std::vector<std::string>{"<b>IN USE</b>", "55 coins", "100 coins", "160 coins"}));

    // Everything on offer, over the four shelves, costs no more than a good game of the first
    // twenty levels earns twice (at least 600 coins).
    EXPECT_EQ(ShopCategory::shopTotal(), 280 + 265 + 225 + 315);
    EXPECT_LE(ShopCategory::shopTotal(), 1200);

    // Buying from the open shelf charges for its item and lights it as in use.
    CoinWallet::deposit(*settings, 60);
    logic->Choose(1);
    EXPECT_EQ(CoinWallet::balance(*settings), 5);
    EXPECT_EQ(settings->getInt("trail", 0), 1);
    EXPECT_EQ(settings->getInt("skin", 0), 0);
    EXPECT_EQ(shown()[1], "<b>IN USE</b>");
}

// The shop's message sits below the second row's prices, and the whole card
// and CLOSE stay on the screen, on phones from 3:4 to 9:21.
TEST_F(GameTemplates, TheShopFitsEveryPhoneShapeWithoutOverlaps) {
    h.step(3);
    auto* logic = object("LevelUI", "Shop")->getComponent<ScraperShop>();
    ASSERT_TRUE(logic);
    logic->Open();
    h.step(2);
    for (Vec2 size : {Vec2(540, 960), Vec2(540, 1170), Vec2(540, 1260), Vec2(720, 960), Vec2(1080, 1440)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        Input::of(h.engine()).setScreenSize(size);
        const UiRect message = logic->message->gameObject().getComponent<RectTransform>()->screenRect();
        for (const auto& swatch : logic->swatches) {
            const UiRect label =
                swatch->transform().find("Label")->gameObject().getComponent<RectTransform>()->screenRect();
            // Screen rects grow upwards: the message's top is under the label's bottom.
            EXPECT_LE(message.max().y, label.min.y);
        }
        for (const char* path : {"Shop/Card", "Shop/CloseButton", "Shop/CloseButtonShadow"}) {
            const UiRect r = object("LevelUI", path)->getComponent<RectTransform>()->screenRect();
            EXPECT_GE(r.min.x, 0) << path;
            EXPECT_GE(r.min.y, 0) << path;
            EXPECT_LE(r.max().x, size.x) << path;
            EXPECT_LE(r.max().y, size.y) << path;
        }
    }
}

// Coins a lost run took are in the wallet by the time the loss panel shows,
// and leaving it for a replay counts none of them twice.
TEST_F(GameTemplates, ALostRunKeepsItsCoins) {
    h.step(3);
    ASSERT_EQ(scenes->activeSceneIndex(), 1);
    CoinWallet::deposit(*settings, 10);
    LevelScore& score = LevelScore::of(h.engine());
    for (int i = 0; i < 3; ++i)
        score.coinCollected();
    UIManager::instance->_lost();
    EXPECT_EQ(CoinWallet::balance(*settings), 13);
    score.coinCollected(); // the coil rolls on into one more
    h.stepSeconds(1.6f);
    ASSERT_TRUE(object("LevelUI", "lost")->activeSelf());
    EXPECT_EQ(CoinWallet::balance(*settings), 14); // banked as the panel shows, and said on it
    EXPECT_EQ(object("LevelUI", "lost/Card/Coins")->getComponent<Text>()->text, "+4 coins kept");
    EXPECT_TRUE(events->clickButton(button("lost/ReplayButton")));
    EXPECT_EQ(CoinWallet::balance(*settings), 14);
    EXPECT_EQ(SettingsStore(assets.root() / "settings.json").getInt("coins"), 14);
    EXPECT_EQ(UIManager::instance->stars(), 0); // a loss earns no stars
}

// A run left from the pause panel keeps what it took, for home as for a restart.
TEST_F(GameTemplates, ARunLeftFromThePausePanelKeepsItsCoins) {
    h.step(3);
    auto* menu = object("LevelUI")->getComponent<PauseMenu>();
    ASSERT_TRUE(menu);
    menu->homeScene = "scenes/level2.json"; // stands in for the home screen here
    LevelScore::of(h.engine()).coinCollected();
    LevelScore::of(h.engine()).coinCollected();
    menu->Pause();
    ASSERT_TRUE(menu->paused());
    menu->Home();
    EXPECT_EQ(CoinWallet::balance(*settings), 2);
    h.step(3);
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    EXPECT_EQ(SettingsStore(assets.root() / "settings.json").getInt("coins"), 2);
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
    // The default given is 1, so reading 2 proves that the value was written.
    EXPECT_EQ(settings->getInt("level", 1), 2);
    EXPECT_EQ(settings->getInt("levelnumber", 1), 2);

    UIManager::instance->_lost();
    // Unlike the win panel, which takes a click after one frame, the lost panel appears after a
    // delay that 1.6 seconds covers.
    h.stepSeconds(1.6f);
    ASSERT_TRUE(object("LevelUI", "lost")->activeSelf());
    EXPECT_FALSE(object("LevelUI", "Level_panel")->activeSelf());
    EXPECT_TRUE(events->clickButton(button("lost/ReplayButton")));
    h.step(3);
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    EXPECT_FALSE(object("LevelUI", "lost")->activeSelf());
    // Replaying reloads the same scene and leaves the saved level alone.
    EXPECT_EQ(settings->getInt("level", 1), 2);
    EXPECT_EQ(count("Managers"), 1);

    auto lines = test::readProgression(assets.root() / "analytics.jsonl");
    using P = std::pair<std::string, std::string>;
    // The replay adds a second start for Level 2 after its fail; no line is written for the reload
    // itself.
    EXPECT_EQ(lines, (std::vector<P>{{"start", "Level 1"},
                                     {"complete", "Level 1"},
                                     {"start", "Level 2"},
                                     {"fail", "Level 2"},
                                     {"start", "Level 2"}}));
}

} // namespace
} // namespace peel
