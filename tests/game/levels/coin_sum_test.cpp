// Coins worth chasing: the winning scripts of the shipped levels, played from
// the boot scene as the level tests play them, bank enough coins over the
// whole game to buy at least half of what the shop sells. What counts is
// what each run puts in the wallet (a fresh settings file per level), so
// whatever multiplies a run's coins counts too.
#include <cstdio>
#include <fstream>
#include <string>

#include "level_run.h"

namespace peel::test {
namespace {

constexpr int FramesPerSecond = 60;

// Every price the shipped shop asks, wherever in the managers' template it
// lists its goods.
int sumOfPrices(const nlohmann::json& j) {
    int sum = 0;
    if (j.is_object()) {
        for (const auto& [key, value] : j.items())
            sum += key == "price" && value.is_number_integer() ? value.get<int>() : sumOfPrices(value);
    } else if (j.is_array()) {
        for (const auto& value : j)
            sum += sumOfPrices(value);
    }
    return sum;
}

int shopTotalPrice() {
    std::ifstream in(std::string(PEELRUN_SOURCE_ASSETS) + "/templates/game/managers.json");
    return sumOfPrices(nlohmann::json::parse(in, nullptr, false));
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
    ASSERT_GT(total, 0) << "the shop in templates/game/managers.json lists no prices";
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
