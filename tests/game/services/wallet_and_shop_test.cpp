#include <gtest/gtest.h>

#include <climits>

#include "engine/audio/audio_mixer_group.h"
#include "engine/core/scene.h"
#include "engine/services/haptics.h"
#include "engine/services/settings_store.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_services.h"
#include "game/services/audio_manager.h"
#include "game/services/coin_wallet.h"
#include "game/services/game_settings.h"
#include "game/services/music_player.h"
#include "game/services/scraper_colours.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

// A settings file of its own in a scratch folder.
class Store : public ::testing::Test {
protected:
    Store() : assets("wallet") {}
    SettingsStore& store() {
        if (!store_) store_ = std::make_unique<SettingsStore>(assets.root() / "settings.json");
        return *store_;
    }
    // The file as another run of the game would read it.
    SettingsStore reread() { return SettingsStore(assets.root() / "settings.json"); }

    test::ScratchAssets assets;

private:
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(Store, TheWalletKeepsItsCoinsAndNeverWrapsOrGoesBelowZero) {
    EXPECT_EQ(CoinWallet::balance(store()), 0);
    EXPECT_EQ(CoinWallet::deposit(store(), 12), 12);
    EXPECT_EQ(CoinWallet::deposit(store(), -5), 12); // nothing taken by a deposit
    EXPECT_EQ(reread().getInt("coins"), 12);
    EXPECT_FALSE(CoinWallet::spend(store(), 13));
    EXPECT_EQ(CoinWallet::balance(store()), 12);
    EXPECT_FALSE(CoinWallet::spend(store(), -1));
    EXPECT_TRUE(CoinWallet::spend(store(), 12));
    EXPECT_EQ(reread().getInt("coins"), 0);

    store().setInt("coins", INT_MAX - 3);
    EXPECT_EQ(CoinWallet::deposit(store(), 10), INT_MAX);
    store().setInt("coins", -40); // an edited file
    EXPECT_EQ(CoinWallet::balance(store()), 0);
    EXPECT_FALSE(CoinWallet::spend(store(), 1));
}

TEST(LevelScoreStars, ReflectTheCoinsAndTheHoopsOfTheLevel) {
    struct Case {
        int coins, coinsInLevel, hoops, hoopsInLevel, stars;
    } cases[] = {
        {0, 10, 0, 0, 1}, {4, 10, 0, 0, 1},  {5, 10, 0, 0, 2}, {8, 10, 1, 1, 2}, {9, 10, 0, 1, 2},
        {9, 10, 1, 1, 3}, {10, 10, 0, 0, 3}, {0, 0, 0, 0, 3},  {0, 0, 0, 1, 2},  {14, 10, 1, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelScore::stars(c.coins, c.coinsInLevel, c.hoops, c.hoopsInLevel), c.stars)
            << c.coins << "/" << c.coinsInLevel << " coins, " << c.hoops << "/" << c.hoopsInLevel << " hoops";
}

class Shop : public Store {
protected:
    Shop() {
        colours.colours = {
            {"Sunny", {1, 0.8f, 0.1f, 1}, 0}, {"Tomato", {1, 0, 0, 1}, 30}, {"Ocean", {0, 0, 1, 1}, 60}};
    }
    ScraperColours colours;
};

TEST_F(Shop, ColoursAreBoughtOnceThenChosenFreely) {
    using Choice = ScraperColours::Choice;
    EXPECT_EQ(colours.chosen(store()), 0);
    EXPECT_TRUE(colours.owned(store(), 0));
    EXPECT_FALSE(colours.owned(store(), 1));

    CoinWallet::deposit(store(), 70);
    EXPECT_EQ(colours.choose(store(), 2), Choice::Bought);
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    EXPECT_EQ(colours.choose(store(), 1), Choice::TooDear);
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    EXPECT_EQ(colours.chosen(store()), 2);
    EXPECT_EQ(colours.choose(store(), 0), Choice::Chosen);
    EXPECT_EQ(colours.choose(store(), 2), Choice::Chosen); // owned: no second charge
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    EXPECT_EQ(colours.choose(store(), 3), Choice::NoSuchColour);
    EXPECT_EQ(colours.choose(store(), -1), Choice::NoSuchColour);

    // Another start of the game finds what was bought and chosen.
    SettingsStore again = reread();
    EXPECT_EQ(colours.chosen(again), 2);
    EXPECT_EQ(colours.chosenColour(again)->name, "Ocean");
    EXPECT_TRUE(colours.owned(again, 2));
    EXPECT_FALSE(colours.owned(again, 1));
}

TEST_F(Shop, AStoredChoiceThatIsNotOwnedOrNotOfferedFallsBackToTheFirst) {
    for (int stored : {1, 7, -2}) {
        store().setInt("skin", stored);
        EXPECT_EQ(colours.chosen(store()), 0) << stored;
    }
    store().setInt("skinsowned", 1 << 1);
    store().setInt("skin", 1);
    EXPECT_EQ(colours.chosen(store()), 1);
    EXPECT_TRUE(colours.owned(store(), 0)); // the scraper's own colour, whatever the file says
}

// The switches of the settings panel act at once and are kept.
TEST(GameSwitches, SoundMusicAndVibrationMuteWhatTheyName) {
    test::ScratchAssets assets("switches");
    test::Harness h;
    Engine& e = h.engine();
    e.own(std::make_unique<SettingsStore>(assets.root() / "settings.json"));
    Haptics& haptics = e.own(std::make_unique<Haptics>(&e.time()));
    AudioManager* audioPtr = nullptr;
    MusicPlayer* musicPtr = nullptr;
    {
        // The managers wake when the scope ends, their groups in place.
        Scene::ConstructionScope scope(h.scene());
        GameObject& go = h.scene().createObject("Managers");
        audioPtr = &go.addComponent<AudioManager>();
        audioPtr->mixerGroup = std::make_shared<AudioMixerGroup>();
        musicPtr = &go.addComponent<MusicPlayer>();
        musicPtr->mixerGroup = std::make_shared<AudioMixerGroup>();
    }
    AudioManager& audio = *audioPtr;
    MusicPlayer& music = *musicPtr;
    h.step();

    ASSERT_EQ(AudioManager::instance.get(), &audio);
    ASSERT_EQ(MusicPlayer::instance.get(), &music);
    EXPECT_TRUE(GameSettings::isOn(e, GameSettings::Sound));
    GameSettings::set(e, GameSettings::Music, false);
    EXPECT_TRUE(music.mixerGroup->mute);
    EXPECT_FALSE(audio.mixerGroup->mute);
    GameSettings::set(e, GameSettings::Sound, false);
    EXPECT_TRUE(audio.mixerGroup->mute);
    GameSettings::set(e, GameSettings::Music, true);
    EXPECT_FALSE(music.mixerGroup->mute);

    const size_t before = haptics.requests().size();
    scraper::vibrate(e, 20);
    EXPECT_EQ(haptics.requests().size(), before + 1);
    GameSettings::set(e, GameSettings::Vibration, false);
    scraper::vibrate(e, 20);
    EXPECT_EQ(haptics.requests().size(), before + 1);

    SettingsStore kept(assets.root() / "settings.json");
    EXPECT_EQ(kept.getInt("sound", 1), 0);
    EXPECT_EQ(kept.getInt("music", 0), 1);
    EXPECT_EQ(kept.getInt("vibration", 1), 0);
}

} // namespace
} // namespace peel
