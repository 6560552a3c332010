/*
 * Checks the game's coins, star ratings, shop shelves and settings switches, mostly by what ends
 * up in a settings file. Tests that need the file change it through one store, then open a second
 * store on the same path, so a value seen there has reached the disk. The shop shelves draw on the
 * same wallet, so a deposit has to come before a purchase. The rating and message tests need no
 * file: they feed plain numbers to functions and compare the answers. The switches are tested on a
 * running engine that owns the store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "engine/audio/audio_mixer_group.h"
#include "engine/core/scene.h"
#include "engine/services/haptics.h"
#include "engine/services/settings_store.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_services.h"
#include "game/services/audio_manager.h"
#include "game/services/blade_shapes.h"
#include "game/services/coil_patterns.h"
#include "game/services/coin_wallet.h"
#include "game/services/game_settings.h"
#include "game/services/level_stars.h"
#include "game/services/loss_message.h"
#include "game/services/music_player.h"
#include "game/services/scraper_colours.h"
#include "game/services/scraper_trails.h"
#include "game/services/win_tally.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

// A settings file of its own in a scratch folder.
class Store : public ::testing::Test {
protected:
    Store() : assets("wallet") {}
    // Opened on first use and then shared, so every change a test makes through it lands in the
    // same object.
    SettingsStore& store() {
        if (!store_) store_ = std::make_unique<SettingsStore>(assets.root() / "settings.json");
        return *store_;
    }
    // The file as another run of the game would read it.
    SettingsStore reread() { return SettingsStore(assets.root() / "settings.json"); }

    // Declared before the store: members are destroyed in reverse order, so the folder is still
    // there when the store goes.
    test::ScratchAssets assets;

private:
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(Store, TheWalletKeepsItsCoinsAndNeverWrapsOrGoesBelowZero) {
    EXPECT_EQ(CoinWallet::balance(store()), 0);
    EXPECT_EQ(CoinWallet::deposit(store(), 12), 12);
    EXPECT_EQ(CoinWallet::deposit(store(), -5), 12); // nothing taken by a deposit
    EXPECT_EQ(reread().getInt("coins"), 12);
    // One coin short: the purchase is refused whole and the 12 coins stay.
    EXPECT_FALSE(CoinWallet::spend(store(), 13));
    EXPECT_EQ(CoinWallet::balance(store()), 12);
    // A negative price is refused too, since subtracting it would add coins.
    EXPECT_FALSE(CoinWallet::spend(store(), -1));
    EXPECT_TRUE(CoinWallet::spend(store(), 12));
    EXPECT_EQ(reread().getInt("coins"), 0);

    // Only 3 coins fit below the limit, so a deposit of 10 stops at INT_MAX instead of overflowing
    // to a negative balance.
    store().setInt("coins", INT_MAX - 3);
    EXPECT_EQ(CoinWallet::deposit(store(), 10), INT_MAX);
    store().setInt("coins", -40); // an edited file
    EXPECT_EQ(CoinWallet::balance(store()), 0);
    EXPECT_FALSE(CoinWallet::spend(store(), 1));
}

TEST(LevelScoreStars, RateTheCoinsWallsAndHoopsAgainstWhatTheCourseHolds) {
    using Tally = LevelScore::Tally;
    // Each tally reads coins, coins in level, walls, walls in level, hoops, hoops in level. The
    // rows sit on both sides of the limits: 4 of 10 coins gives one star and 5 gives two, if at
    // least 2 of 4 walls are met as well; 8 of 10 stays at two and 9 gives three, if no wall or
    // hoop is missed. A kind the course does not hold costs nothing, so an empty course rates
    // three, and a lone missed hoop takes only the third star.
    struct Case {
        Tally tally;
        int stars;
    } cases[] = {
        {{0, 10, 4, 4, 0, 0}, 1},  {{4, 10, 4, 4, 0, 0}, 1},  {{5, 10, 4, 4, 0, 0}, 2},
        {{5, 10, 1, 4, 0, 0}, 1},  {{5, 10, 2, 4, 0, 0}, 2},  {{9, 10, 3, 4, 0, 0}, 2},
        {{9, 10, 4, 4, 0, 0}, 3},  {{8, 10, 4, 4, 1, 1}, 2},  {{9, 10, 4, 4, 0, 1}, 2},
        {{9, 10, 4, 4, 1, 1}, 3},  {{0, 0, 0, 0, 0, 0}, 3},   {{0, 0, 0, 0, 0, 1}, 2},
        {{14, 10, 6, 4, 1, 1}, 3}, {{10, 10, 0, 0, 0, 0}, 3}, {{0, 0, 0, 3, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        const Tally& t = c.tally;
        EXPECT_EQ(LevelScore::stars(t), c.stars)
            << t.coins << "/" << t.coinsInLevel << " coins, " << t.walls << "/" << t.wallsInLevel
            << " walls, " << t.hoops << "/" << t.hoopsInLevel << " hoops";
    }
}

// The win panel's line under the stars names only what the course holds.
TEST(WinRating, NamesWhatTheStarsStandFor) {
    using Tally = LevelScore::Tally;
    // A kind with a total of zero is left out of the line, here the hoops.
    EXPECT_EQ(WinTally::ratingText(Tally{3, 6, 5, 5, 0, 0}), "3/6 coins   5/5 walls");
    EXPECT_EQ(WinTally::ratingText(Tally{0, 0, 2, 2, 1, 1}), "2/2 walls   1/1 hoops");
    EXPECT_EQ(WinTally::ratingText(Tally{14, 10, 0, 0, 0, 0}), "10/10 coins"); // coins from elsewhere
    EXPECT_EQ(WinTally::ratingText(Tally{}), "");
}

// The best rating is stored per level under "stars" and the level number, so level 3 uses
// "stars3". Keeping a rating returns the best so far, not the one just passed in: 2 and then 1
// gives 2 both times.
TEST_F(Store, EachLevelKeepsItsBestStars) {
    EXPECT_EQ(LevelStars::best(store(), 3), 0);
    EXPECT_EQ(LevelStars::keep(store(), 3, 2), 2);
    EXPECT_EQ(LevelStars::keep(store(), 3, 1), 2); // a worse run later takes nothing back
    EXPECT_EQ(LevelStars::keep(store(), 4, 3), 3);
    EXPECT_EQ(LevelStars::keep(store(), 3, 3), 3);
    SettingsStore again = reread();
    EXPECT_EQ(LevelStars::best(again, 3), 3);
    EXPECT_EQ(LevelStars::best(again, 4), 3);
    EXPECT_EQ(LevelStars::best(again, 5), 0);
    EXPECT_EQ(again.getInt("stars3"), 3);
    // An edited file: what cannot be stars is read as the nearest.
    store().setInt("stars6", 9);
    store().setInt("stars7", -2);
    EXPECT_EQ(LevelStars::best(store(), 6), 3);
    EXPECT_EQ(LevelStars::best(store(), 7), 0);
    // The stored -2 counts as 0, so a single star is already an improvement.
    EXPECT_EQ(LevelStars::keep(store(), 7, 1), 1);
}

// Progress alone does not pick the words. At 0.3 with none of 5 walls met the player gets the hint
// about walls, but with 2 met, or on a course without walls, a plain "Good start!" answers low
// progress. At 0.9 being close outranks the hint even with no wall met. Unknown progress gets a
// neutral line.
TEST(LossEncouragement, FollowsHowFarTheRunGot) {
    struct Case {
        std::optional<float> progress;
        int walls, wallsInLevel;
        std::string words;
    } cases[] = {
        {0.05f, 0, 5, "Peel longer for the wall!"}, {0.3f, 0, 5, "Peel longer for the wall!"},
        {0.3f, 2, 5, "Good start! Try again."},     {0.6f, 3, 5, "Over halfway! Keep going."},
        {0.9f, 4, 5, "So close! Go again."},        {0.9f, 0, 5, "So close! Go again."},
        {0.2f, 0, 0, "Good start! Try again."},     {std::nullopt, 0, 5, "Give it another go!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LossMessage::encouragement(c.progress, c.walls, c.wallsInLevel), c.words)
            << (c.progress ? *c.progress : -1) << ", " << c.walls << "/" << c.wallsInLevel << " walls";
}

class Shop : public Store {
protected:
    // The first item of each shelf is free and counts as owned from the start; the tests rely on
    // that and on these prices.
    Shop() {
        colours.items = {{{"Sunny", 0}, {1, 0.8f, 0.1f, 1}},
                         {{"Tomato", 30}, {1, 0, 0, 1}},
                         {{"Ocean", 60}, {0, 0, 1, 1}}};
        const Color steel{0.82f, 0.86f, 0.92f, 1};
        blades.items = {{{"Straight", 0}, steel, {}}, {{"Saw", 40}, steel, {}}};
        coilPatterns.items = {{{"Turf", 0}}, {{"Lawn", 25}}, {{"Candy", 50}}};
        trails.items = {{{"None", 0}}, {{"Sky", 20}}};
    }
    ScraperColours colours;
    BladeShapes blades;
    CoilPatterns coilPatterns;
    ScraperTrails trails;
};

TEST_F(Shop, ItemsAreBoughtOnceThenChosenFreely) {
    using Choice = ShopCategory::Choice;
    EXPECT_EQ(colours.chosen(store()), 0);
    EXPECT_TRUE(colours.owned(store(), 0));
    EXPECT_FALSE(colours.owned(store(), 1));

    // 70 coins pay for Ocean at 60 and leave 10, too few for Tomato at 30. The refused choice must
    // leave both the balance and the chosen Ocean as they were.
    CoinWallet::deposit(store(), 70);
    EXPECT_EQ(colours.choose(store(), 2), Choice::Bought);
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    EXPECT_EQ(colours.choose(store(), 1), Choice::TooDear);
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    EXPECT_EQ(colours.chosen(store()), 2);
    EXPECT_EQ(colours.choose(store(), 0), Choice::Chosen);
    EXPECT_EQ(colours.choose(store(), 2), Choice::Chosen); // owned: no second charge
    EXPECT_EQ(CoinWallet::balance(store()), 10);
    // Three items have indices 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(colours.choose(store(), 3), Choice::NoSuchItem);
    EXPECT_EQ(colours.choose(store(), -1), Choice::NoSuchItem);

    // Another start of the game finds what was bought and chosen.
    SettingsStore again = reread();
    EXPECT_EQ(colours.chosen(again), 2);
    EXPECT_EQ(colours.chosenItem(again)->name, "Ocean");
    EXPECT_TRUE(colours.owned(again, 2));
    EXPECT_FALSE(colours.owned(again, 1));
}

// Every shelf keeps what it sold under keys of its own: buying on one never
// marks, chooses or charges for another.
TEST_F(Shop, EveryShelfKeepsItsOwnPurchasesAndChoice) {
    const std::vector<ShopCategory*> shelves{&colours, &blades, &coilPatterns, &trails};
    // More than enough for the second item of every shelf (30 + 40 + 25 + 20 = 115), so no
    // purchase can fail for want of coins.
    CoinWallet::deposit(store(), 1000);
    for (size_t i = 0; i < shelves.size(); ++i) {
        SCOPED_TRACE(shelves[i]->chosenKey());
        const int before = CoinWallet::balance(store());
        EXPECT_EQ(shelves[i]->choose(store(), 1), ShopCategory::Choice::Bought);
        EXPECT_EQ(CoinWallet::balance(store()), before - shelves[i]->item(1).price);
        // After the blades are bought (i = 1), colours and blades must report item 1 while the
        // other two still report 0.
        for (size_t j = 0; j < shelves.size(); ++j) // the shelves bought from so far, and no other
            EXPECT_EQ(shelves[j]->chosen(store()), j <= i ? 1 : 0) << shelves[j]->chosenKey();
    }
    SettingsStore again = reread();
    for (ShopCategory* shelf : shelves) {
        EXPECT_TRUE(shelf->owned(again, 1)) << shelf->ownedKey();
        EXPECT_EQ(again.getInt(shelf->chosenKey()), 1);
        // Ownership is a bit mask with one bit per item index: bit 1 is the purchase, and bit 0,
        // the free item, is stored along with it.
        EXPECT_EQ(again.getInt(shelf->ownedKey()), 0b11);
    }
    // The total covers the whole shelf, bought or not: colours still come to 0 + 30 + 60 = 90 with
    // Tomato already sold.
    EXPECT_EQ(colours.totalPrice() + blades.totalPrice() + coilPatterns.totalPrice() + trails.totalPrice(),
              90 + 40 + 75 + 20);
}

// A settings file from before the other shelves: its colours stay bought and
// chosen, and every other shelf starts at its first item.
TEST_F(Shop, ASettingsFileWithOnlyColoursStillLoads) {
    test::ScratchAssets older("older");
    // The mask 5 is binary 101: items 0 and 2 are owned and item 1 is not.
    older.write("settings.json",
                R"({"level": 7, "levelnumber": 9, "coins": 42, "skinsowned": 5, "skin": 2})");
    SettingsStore file(older.root() / "settings.json");
    EXPECT_EQ(colours.chosen(file), 2);
    EXPECT_TRUE(colours.owned(file, 2));
    EXPECT_FALSE(colours.owned(file, 1));
    for (ShopCategory* shelf : std::vector<ShopCategory*>{&blades, &coilPatterns, &trails}) {
        EXPECT_EQ(shelf->chosen(file), 0) << shelf->chosenKey();
        EXPECT_FALSE(shelf->owned(file, 1)) << shelf->chosenKey();
    }
    EXPECT_EQ(CoinWallet::balance(file), 42);
}

TEST_F(Shop, AStoredChoiceThatIsNotOwnedOrNotOfferedFallsBackToTheFirst) {
    // In turn: an item on offer but not bought, an index past the end, and a negative one.
    for (int stored : {1, 7, -2}) {
        store().setInt("skin", stored);
        EXPECT_EQ(colours.chosen(store()), 0) << stored;
    }
    // Only bit 1 is set, so the mask itself does not grant item 0; it must count as owned all the
    // same.
    store().setInt("skinsowned", 1 << 1);
    store().setInt("skin", 1);
    EXPECT_EQ(colours.chosen(store()), 1);
    EXPECT_TRUE(colours.owned(store(), 0)); // the scraper's own colour, whatever the file says
}

// The switches of the settings panel act at once and are kept.
TEST(GameSwitches, SoundMusicAndVibrationMuteWhatTheyName) {
    // Declared before the harness, so the folder outlives the engine and the settings store it
    // owns.
    test::ScratchAssets assets("switches");
    test::Harness h;
    Engine& e = h.engine();
    // The switches are given only the engine, so the store has to be in its hands before they are
    // read or set.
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
    // Nothing has been stored yet, so this is the default: sound starts on.
    EXPECT_TRUE(GameSettings::isOn(e, GameSettings::Sound));
    GameSettings::set(e, GameSettings::Music, false);
    EXPECT_TRUE(music.mixerGroup->mute);
    // Both groups are checked after one switch, as muting the music must not silence the sounds.
    EXPECT_FALSE(audio.mixerGroup->mute);
    GameSettings::set(e, GameSettings::Sound, false);
    EXPECT_TRUE(audio.mixerGroup->mute);
    GameSettings::set(e, GameSettings::Music, true);
    EXPECT_FALSE(music.mixerGroup->mute);

    // Requests are counted from here: the first vibration adds one, and the second, with the
    // switch off, must add none.
    const size_t before = haptics.requests().size();
    scraper::vibrate(e, 20);
    EXPECT_EQ(haptics.requests().size(), before + 1);
    GameSettings::set(e, GameSettings::Vibration, false);
    scraper::vibrate(e, 20);
    EXPECT_EQ(haptics.requests().size(), before + 1);

    SettingsStore kept(assets.root() / "settings.json");
    // Each fallback is the opposite of the expected value, so a key that was never written fails
    // the check instead of passing by default.
    EXPECT_EQ(kept.getInt("sound", 1), 0);
    EXPECT_EQ(kept.getInt("music", 0), 1);
    EXPECT_EQ(kept.getInt("vibration", 1), 0);
}

} // namespace
} // namespace peel
