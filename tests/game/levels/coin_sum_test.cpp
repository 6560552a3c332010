// Coins worth chasing: the winning scripts of the shipped levels, played from
// the boot scene as the level tests play them, bank enough coins over the
// whole game to buy at least half of what the shop sells. What counts is
// what each run puts in the wallet (a fresh settings file per level), so
// whatever multiplies a run's coins counts too.
#include <cstdio>
#include <string>

#include "game/services/shop_category.h"
#include "level_run.h"

namespace peel::test {
namespace {

constexpr int FramesPerSecond = 60;

// What the shipped shop sells everything for: the shelves the boot scene's
// managers bring, whatever their items are, added up.
int shopTotalPrice() {
    LevelRun::Options o;
    o.storedLevel = 1;
    LevelRun run("shop", o);
    if (!run.status().sceneOk) return 0;
    run.step(2);
    return ShopCategory::shopTotal();
}

// The coins level n's winning script banks.
int coinsBankedByWinningScript(int n) {
    LevelRun::Options o;
    o.script = replayOf(n);
    o.storedLevel = n;
    LevelRun run("coins" + std::to_string(n), o);
    if (!run.status().inputOk || !run.status().sceneOk) return -1;
    if (!run.stepUntil([&] { return run.winShown(); }, 90 * FramesPerSecond)) return -1;
    return std::max(0, run.stored("coins"));
}

TEST(CoinsWorthChasing, TheWinningScriptsBankAtLeastHalfOfTheShop) {
    const int total = shopTotalPrice();
    ASSERT_GT(total, 0) << "the shop sells nothing";
    const int levels = shippedLevelCount();
    ASSERT_GT(levels, 0);
    int sum = 0, firstTwenty = 0;
    std::string perLevel;
    for (int n = 1; n <= levels; ++n) {
        const int coins = coinsBankedByWinningScript(n);
        ASSERT_GE(coins, 0) << "level " << n << "'s winning script does not win";
        EXPECT_GT(coins, 0) << "level " << n << " pays no coins to a winning run";
        sum += coins;
        if (n <= 20) firstTwenty += coins;
        perLevel += " " + std::to_string(coins);
    }
    std::printf("coins banked per level:%s\nlevels 1-20: %d, all %d levels: %d; the shop sells for %d\n",
                perLevel.c_str(), firstTwenty, levels, sum, total);
    EXPECT_GE(2 * sum, total) << "the winning scripts bank " << sum << " coins; the shop sells for " << total;
}

} // namespace
} // namespace peel::test
