/*
 * Checks how settings from two writers are joined. The first part gives mergeSettings three maps,
 * the base this writer started from, its own values and the stored ones, and compares the result
 * for each rule. The second part lets two stores share one string as the stored copy: each write
 * merges that copy in, stores the joined text and reports whether that worked. What a store
 * remembers as its base between writes decides whether coins are counted once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/settings_merge.h"
#include "engine/services/settings_store.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

using Rules = std::map<std::string, SettingsMerge>;

TEST(SettingsMergeTest, EachKeyJoinsByItsRule) {
    // In the cases below Highest takes the larger side, Bits joins with a bitwise or (3 | 5 = 7),
    // and Latest puts this writer's 2 over the stored 1. The key "x" has no rule and behaves like
    // Latest.
    const Rules rules{{"level", SettingsMerge::Highest},
                      {"coins", SettingsMerge::Counter},
                      {"owned", SettingsMerge::Bits},
                      {"skin", SettingsMerge::Latest}};
    struct Case {
        const char* what;
        SettingsValues base, mine, stored, want;
    };
    // A counter becomes stored + (mine - base): 22 + (16 - 5) = 33, or 30 + (5 - 20) = 15 after
    // spending. A key missing from the base counts as 0, so 17 + 11 = 28. The sum stops at
    // INT_MAX, where 5 + INT_MAX would overflow an int.
    const Case cases[] = {
        {"only this writer changed", {{"level", 2}}, {{"level", 3}}, {{"level", 2}}, {{"level", 3}}},
        {"only the other changed", {{"level", 2}}, {{"level", 2}}, {{"level", 5}}, {{"level", 5}}},
        {"an older writer never takes a level back",
         {{"level", 1}},
         {{"level", 2}},
         {{"level", 3}},
         {{"level", 3}}},
        {"a tab that lags behind never lowers the stored level",
         {{"level", 5}},
         {{"level", 4}},
         {{"level", 5}},
         {{"level", 5}}},
        {"a newer level wins", {{"level", 1}}, {{"level", 4}}, {{"level", 3}}, {{"level", 4}}},
        {"coins earned in both add up", {{"coins", 5}}, {{"coins", 16}}, {{"coins", 22}}, {{"coins", 33}}},
        {"coins spent here come off the other's balance",
         {{"coins", 20}},
         {{"coins", 5}},
         {{"coins", 30}},
         {{"coins", 15}}},
        {"a first write joins a stored wallet", {}, {{"coins", 11}}, {{"coins", 17}}, {{"coins", 28}}},
        {"counters stop at the largest integer",
         {{"coins", 0}},
         {{"coins", INT_MAX}},
         {{"coins", 5}},
         {{"coins", INT_MAX}}},
        {"bits bought in either stay", {{"owned", 1}}, {{"owned", 3}}, {{"owned", 5}}, {{"owned", 7}}},
        {"the latest choice is this writer's", {{"skin", 0}}, {{"skin", 2}}, {{"skin", 1}}, {{"skin", 2}}},
        {"a key without a rule is the latest", {{"x", 0}}, {{"x", 2}}, {{"x", 1}}, {{"x", 2}}},
        {"a key removed here stays removed", {{"x", 1}}, {}, {{"x", 1}}, {}},
        {"a level removed here but grown there comes back",
         {{"level", 1}},
         {},
         {{"level", 4}},
         {{"level", 4}}},
        {"keys only one side has are kept", {}, {{"level", 2}}, {{"coins", 3}}, {{"coins", 3}, {"level", 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeSettings(c.base, c.mine, c.stored, rules), c.want) << c.what;
}

// Two tabs, each with its own settings file in memory, sharing one stored
// copy: the text one of them last stored.
class SharedSettingsTest : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch;
    std::string shared; // the stored copy
    void SetUp() override { Log::setConsoleEnabled(false); }
    // The console switch belongs to the whole process, so it has to be turned back on for the
    // tests that follow.
    void TearDown() override { Log::setConsoleEnabled(true); }

    // Each name gets its own folder and file, so two tabs have only `shared` in common. The rules
    // are set before any merge can need them.
    std::unique_ptr<SettingsStore> tab(const char* name) {
        auto store = std::make_unique<SettingsStore>(scratch.path() / name / "settings.json");
        store->setMerge("level", SettingsMerge::Highest);
        store->setMerge("coins", SettingsMerge::Counter);
        return store;
    }
    // Reads the file, not the store's memory, so `write` relies on mergeStored having put the
    // joined values on disk.
    static std::string text(const SettingsStore& store) {
        std::ifstream in(store.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // One write of a tab: join the stored copy, then store the result (or fail to).
    void write(SettingsStore& store, bool ok = true) {
        // The order matters: the text must be taken after the merge, and storedWritten comes last
        // because it tells the store whether the shared copy now holds that text.
        store.mergeStored(shared);
        if (ok) shared = text(store);
        store.storedWritten(ok);
    }
};

TEST_F(SharedSettingsTest, AnOlderTabNeverTakesProgressBack) {
    auto older = tab("a");
    auto newer = tab("b");
    newer->setInt("level", 3);
    newer->setInt("coins", 17);
    write(*newer);
    older->setInt("level", 2);
    older->setInt("coins", 11);
    // This tab has never seen the stored copy, so all its coins are new: 17 + 11 = 28. The level
    // is the higher of 2 and 3.
    write(*older);
    EXPECT_EQ(older->getInt("level"), 3) << "the older tab sees the newer progress once it writes";
    EXPECT_EQ(older->getInt("coins"), 28);
    SettingsStore reread(older->path());
    EXPECT_EQ(reread.getInt("coins"), 28) << "the joined values are in the tab's file too";
    // The newer tab joins the older one's coins on its next write.
    newer->setInt("coins", newer->getInt("coins") + 1);
    // This tab's base is the 17 it stored itself, so only one coin is new: 28 + (18 - 17) = 29.
    write(*newer);
    EXPECT_EQ(newer->getInt("coins"), 29);
    EXPECT_EQ(newer->getInt("level"), 3);
}

TEST_F(SharedSettingsTest, ProgressWithNoStoredCopyYetIsStoredAsItIs) {
    // A file that holds progress the shared copy never had (taken over
    // from an older layout of the storage).
    {
        SettingsStore old(scratch.path() / "a" / "settings.json");
        old.setInt("level", 3);
        old.setInt("coins", 17);
    }
    auto a = tab("a");
    // Nothing has been stored yet, so the 17 coins from the file must come through once, neither
    // doubled nor lost.
    write(*a);
    EXPECT_EQ(a->getInt("coins"), 17);
    EXPECT_EQ(a->getInt("level"), 3);
    EXPECT_EQ(SettingsStore(a->path()).getInt("coins"), 17);
}

TEST_F(SharedSettingsTest, FailedWritesCountEachCoinOnce) {
    auto a = tab("a");
    auto b = tab("b");
    b->setInt("coins", 10);
    write(*b);
    a->setInt("coins", 5);
    write(*a, false); // the quota is full: a keeps 15 in memory, 10 stay stored
    EXPECT_EQ(a->getInt("coins"), 15);
    a->setInt("coins", a->getInt("coins") + 2);
    // The base has to be the 10 that is stored: 10 + (17 - 10) = 17. A base of 15 would give 12
    // and lose coins; a base of 0 would give 27 and count b's 10 twice.
    write(*a, false);
    b->setInt("coins", b->getInt("coins") + 3);
    write(*b);
    // b has stored 13 by now, so a arrives at 13 + (17 - 10) = 20. b then adds nothing new and
    // takes over the 20.
    write(*a); // room again
    EXPECT_EQ(a->getInt("coins"), 20) << "10 + 3 from b, 5 + 2 from a";
    write(*b);
    EXPECT_EQ(b->getInt("coins"), 20);
}

} // namespace
} // namespace peel
