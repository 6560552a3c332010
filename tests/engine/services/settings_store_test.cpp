#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/settings_store.h"

namespace peel {
namespace {
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setConsoleEnabled(false);
        dir = fs::temp_directory_path() / ("peel-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
        Log::setConsoleEnabled(true);
    }
    void write(const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) out.push_back(e.path());
        return out;
    }
    fs::path dir, file;
};

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsQuietly) {
    LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("level", 1), 1);
    EXPECT_FALSE(store.hasKey("level"));
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_FALSE(fs::exists(file)); // reading writes nothing
}

TEST_F(SettingsStoreTest, WrittenByOneProcessReadByTheNext) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(file);
        bool ok = store.setInt("level", 3) && store.setInt("levelnumber", 12);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SettingsStore next(file);
    EXPECT_EQ(next.getInt("level", 1), 3);
    EXPECT_EQ(next.getInt("levelnumber", 1), 12);
}

TEST_F(SettingsStoreTest, EveryWriteReplacesTheFileAndKeepsOtherKeys) {
    SettingsStore store(file);
    store.setInt("level", 2);
    store.setInt("levelnumber", 5);
    store.setInt("level", 3);
    // The file on disk holds both keys after each write, with no temporary left behind.
    SettingsStore reread(file);
    EXPECT_EQ(reread.getInt("level"), 3);
    EXPECT_EQ(reread.getInt("levelnumber"), 5);
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);

    EXPECT_TRUE(store.deleteKey("level"));
    EXPECT_FALSE(store.deleteKey("level"));
    SettingsStore afterDelete(file);
    EXPECT_FALSE(afterDelete.hasKey("level"));
    EXPECT_EQ(afterDelete.getInt("levelnumber"), 5);
}

TEST_F(SettingsStoreTest, AWriteReplacesByRenameNotInPlace) {
    SettingsStore store(file);
    store.setInt("level", 1);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    store.setInt("level", 2);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new file took the old one's place: a reader never sees a half-written file.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideWithAWarningAndDefaultsApply) {
    const std::string cases[] = {"{\"level\": 4,", "not json at all", "[1, 2, 3]", "", "\"level\""};
    for (const std::string& bad : cases) {
        for (auto& p : asideFiles())
            fs::remove(p);
        write(bad);
        LogCapture log;
        SettingsStore store(file);
        EXPECT_EQ(store.getInt("level", 1), 1) << bad;
        ASSERT_TRUE(log.contains(LogLevel::Warning, file.string())) << "warning names the file for: " << bad;
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u) << bad;
        EXPECT_EQ(read(aside[0]), bad); // kept byte for byte
        EXPECT_EQ(store.movedAside(), aside[0]);
        EXPECT_TRUE(log.contains(LogLevel::Warning, aside[0].string()));

        // The next write makes a fresh file and leaves the kept one alone.
        ASSERT_TRUE(store.setInt("level", 2));
        EXPECT_EQ(SettingsStore(file).getInt("level"), 2);
        EXPECT_EQ(read(aside[0]), bad);
    }
}

TEST_F(SettingsStoreTest, NonIntegerValuesAreIgnoredAndTheFileIsKept) {
    const std::string text =
        R"({"level": 3, "levelnumber": "seven", "volume": 0.5, "count": 4.0, "huge": 1e12})";
    write(text);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("level", 1), 3);
    EXPECT_EQ(store.getInt("count", 0), 4); // a whole number written as a float is still that integer
    EXPECT_EQ(store.getInt("levelnumber", 1), 1);
    EXPECT_FALSE(store.hasKey("volume"));
    EXPECT_FALSE(store.hasKey("huge"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"levelnumber\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, file.string()));
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), text);

    store.setInt("levelnumber", 8);
    SettingsStore reread(file);
    EXPECT_EQ(reread.getInt("level"), 3);
    EXPECT_EQ(reread.getInt("levelnumber"), 8);
    EXPECT_EQ(read(aside[0]), text);
}

TEST_F(SettingsStoreTest, UnwritablePlaceWarnsAndKeepsTheValueForThisRun) {
    // The folder the file should go in is a plain file: nothing can be written there.
    fs::path blocker = dir / "blocker";
    std::ofstream(blocker) << "x";
    fs::path target = blocker / "settings.json";
    LogCapture log;
    SettingsStore store(target);
    EXPECT_FALSE(store.setInt("level", 5));
    EXPECT_EQ(store.getInt("level", 1), 5);
    EXPECT_TRUE(log.contains(LogLevel::Warning, target.string()));
    EXPECT_EQ(read(blocker), "x");
}

TEST_F(SettingsStoreTest, DefaultFolderFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "peelrun" / "settings.json");
    {
        SettingsStore store;
        store.setInt("level", 9);
    }
    EXPECT_TRUE(fs::exists(dir / "peelrun" / "settings.json"));
    EXPECT_EQ(SettingsStore().getInt("level"), 9);
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace peel
