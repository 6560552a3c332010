/*
 * Runs the settings store against real files in a scratch folder: what it loads from missing,
 * damaged or unusual files, how it replaces them, and what it leaves beside them. Many tests
 * change keys through one store and open a second one on the same path, since only a fresh
 * instance shows what reached the disk. Forked children act as other processes, and some are
 * killed while writing. Names beginning with settings.json.bad- are copies kept aside, and names
 * beginning with settings.json.tmp- are writes that were not finished.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/stage.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch;
    // The console switch affects the whole process, so TearDown has to undo it.
    void SetUp() override {
        Log::setConsoleEnabled(false);
        dir = scratch.path();
        file = dir / "settings.json";
    }
    void TearDown() override { Log::setConsoleEnabled(true); }
    // Goes past the store, so a test can plant any text. The stream closes on return, before a
    // store opens the file.
    void write(const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // Gives an empty string for a file that cannot be opened, the same as for an empty file. It is
    // static so that the stage in the one-frame test can call it without a fixture object.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // rfind from position 0 can match only at the start of the name. Folders come in no fixed
    // order and subfolders are not searched, so callers look at the count or at a single entry.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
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
    // A real second process does the writing, so nothing kept in memory can carry the values over.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(file);
        bool ok = store.setInt("level", 3) && store.setInt("levelnumber", 12);
        // _Exit runs no destructors, neither the fixture's nor the store's, so the values must be
        // on disk by the time setInt returns.
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself, so this is checked first.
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

    // The first call removes the key, the second finds nothing and returns false. The other key
    // must survive the rewrite.
    EXPECT_TRUE(store.deleteKey("level"));
    EXPECT_FALSE(store.deleteKey("level"));
    SettingsStore afterDelete(file);
    EXPECT_FALSE(afterDelete.hasKey("level"));
    EXPECT_EQ(afterDelete.getInt("levelnumber"), 5);
}

TEST_F(SettingsStoreTest, AWriteReplacesByRenameNotInPlace) {
    SettingsStore store(file);
    store.setInt("level", 1);
    // The inode number belongs to the file, not to its name: writing in place would keep it. Until
    // the rename the old and the new file exist side by side, so their numbers must differ.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    store.setInt("level", 2);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new file took the old one's place: a reader never sees a half-written file.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideWithAWarningAndDefaultsApply) {
    // Text that is not JSON and JSON that is not an object, such as an array or a bare string,
    // must be treated alike.
    const std::string cases[] = {"{\"level\": 4,", "not json at all", "[1, 2, 3]", "", "\"level\""};
    for (const std::string& bad : cases) {
        // Copies from the previous case go first, because exactly one is expected below.
        for (auto& p : asideFiles())
            fs::remove(p);
        write(bad);
        // Created before the store, so that it catches what loading logs.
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
    // 4.0 loads because it is a whole number. "seven" and 0.5 are not integers, and 1e12 is whole
    // but far above 2147483647, the largest 32-bit int.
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
    // The good entries load, and the whole text is kept as well, so the values that were dropped
    // can still be found.
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), text);

    store.setInt("levelnumber", 8);
    SettingsStore reread(file);
    EXPECT_EQ(reread.getInt("level"), 3);
    EXPECT_EQ(reread.getInt("levelnumber"), 8);
    EXPECT_EQ(read(aside[0]), text);
}

TEST_F(SettingsStoreTest, KeysThatAppearTwiceKeepTheFirstValueAndTheFile) {
    // The first entry decides, not the first usable one: level gives 3 and levelnumber 7, but
    // coins begins with a string and is not loaded although a 4 follows.
    const std::string text =
        R"({"level": 3, "level": "x", "levelnumber": 7, "levelnumber": 9, "coins": "a", "coins": 4})";
    write(text);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("level", 1), 3);
    EXPECT_EQ(store.getInt("levelnumber", 1), 7);
    EXPECT_FALSE(store.hasKey("coins"));
    // The warning says what loads, not that the key is ignored.
    EXPECT_TRUE(log.contains(
        LogLevel::Warning, "/level: the key \"level\" appears more than once; its first value, 3, is used"));
    EXPECT_TRUE(log.contains(
        LogLevel::Warning,
        "/levelnumber: the key \"levelnumber\" appears more than once; its first value, 7, is used"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "/coins: the key \"coins\" appears more than once and its "
                                                "first value is not an integer; it is not used"));
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), text);
}

// A file with one bad entry is copied aside once and written back with what
// loaded, so later starts neither warn again nor pile up copies; a file that
// cannot be written back (read-only) still keeps a single copy.
TEST_F(SettingsStoreTest, ABadEntryIsKeptAsideOnceAndTheFileWrittenBackClean) {
    const std::string text = R"({"level": 4, "levelnumber": "four"})";
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        // The writable round has left a copy and a rewritten file, so both are cleared before the
        // next round starts from the same text.
        for (auto& p : asideFiles())
            fs::remove(p);
        fs::remove(file);
        write(text);
        if (readOnly) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        for (int start = 0; start < 3; ++start) {
            LogCapture log;
            SettingsStore store(file);
            EXPECT_EQ(store.getInt("level", 1), 4);
            EXPECT_EQ(store.getInt("levelnumber", 1), 1);
            // A writable file is rewritten at start 0, so starts 1 and 2 are quiet. A read-only
            // file still has its bad entry, so all three starts warn, yet only one copy may exist
            // afterwards.
            EXPECT_EQ(log.count(LogLevel::Warning) > 0, readOnly || start == 0) << "start " << start;
        }
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read(aside[0]), text);
        if (readOnly) {
            EXPECT_EQ(read(file), text);
            fs::permissions(file, fs::perms::owner_all);
        } else {
            // Compared as parsed JSON, so the layout of the written file does not matter.
            EXPECT_EQ(nlohmann::json::parse(read(file)), nlohmann::json::parse(R"({"level": 4})"));
        }
    }
}

// Saving over the player's file keeps what it is: a link stays a link and
// its target gets the text, the permissions stay, and a file made read-only
// is refused (named in one warning) and left as it was.
TEST_F(SettingsStoreTest, SavingOverAFileKeepsWhatItIs) {
    fs::create_directories(dir / "real");
    fs::path target = dir / "real" / "progress.json";
    std::ofstream(target) << R"({"level": 2})";
    // The text of this link is relative and counts from the folder of the link, not from the
    // working folder of the process. The store has to follow two links to reach the target.
    fs::create_symlink("real/progress.json", dir / "middle.json");
    fs::create_symlink(dir / "middle.json", file); // a link to a link
    {
        SettingsStore store(file);
        EXPECT_EQ(store.getInt("level"), 2);
        EXPECT_TRUE(store.setInt("level", 3));
    }
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(fs::is_symlink(dir / "middle.json"));
    // The text of the link itself must be unchanged, not only the place it leads to.
    EXPECT_EQ(fs::read_symlink(dir / "middle.json"), "real/progress.json");
    EXPECT_EQ(SettingsStore(target).getInt("level"), 3);
    EXPECT_TRUE(filesStartingWith("settings.json.").empty());

    fs::path secret = dir / "secret.json";
    std::ofstream(secret) << R"({"level": 2})";
    // Narrower than the 0644 a new file commonly gets, so a replacement that forgot the old
    // permissions would show.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(SettingsStore(secret).setInt("level", 5));
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SettingsStore(secret).getInt("level"), 5);

    fs::path locked = dir / "locked.json";
    std::ofstream(locked) << R"({"level": 2})";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
        LogCapture log;
        SettingsStore store(locked);
        EXPECT_FALSE(store.setInt("level", 6));
        EXPECT_FALSE(store.setInt("level", 7));
        EXPECT_EQ(store.getInt("level"), 7); // kept for the run
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_TRUE(
            log.contains(LogLevel::Warning, locked.string() + " could not be written: it is read-only"));
    }
    EXPECT_EQ(read(locked), R"({"level": 2})");
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(locked, fs::perms::owner_all);
}

// What the player's path names is theirs: a folder, a pipe or a device is
// reported and left exactly as it is, and the store writes nothing.
TEST_F(SettingsStoreTest, APathThatIsNoRegularFileIsAnErrorAndNothingIsMovedOrWritten) {
    struct Case {
        const char* title;
        // Called inside the loop, so a target is made only when its case comes up.
        std::function<fs::path()> make;
        const char* says;
    };
    const Case cases[] = {
        {"a folder of the player's",
         [&] {
             fs::create_directories(dir / "profile");
             std::ofstream(dir / "profile" / "notes.txt") << "mine";
             return dir / "profile";
         },
         "not a regular file (a folder)"},
        {"a FIFO",
         [&] {
             fs::path fifo = dir / "pipe.json";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         "not a regular file (a FIFO)"},
        {"/dev/zero", [] { return fs::path("/dev/zero"); }, "not a regular file (a device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::path target = c.make();
        // symlink_status neither opens the path nor follows a link, so asking about a FIFO cannot
        // block.
        auto typeOf = [](const fs::path& p) { return fs::symlink_status(p).type(); };
        auto kind = typeOf(target);
        // A writer that lets a blocking open of the FIFO through, so a regression fails instead of hanging.
        std::thread writer;
        if (kind == fs::file_type::fifo)
            writer = std::thread([&] {
                // Opening a FIFO for writing blocks until somebody opens it for reading. If the
                // store did so, both would get through, and the close would give the reader its
                // end of file.
                int fd = ::open(target.c_str(), O_WRONLY);
                if (fd >= 0) ::close(fd);
            });
        LogCapture log;
        {
            SettingsStore store(target);
            if (writer.joinable()) {
                // The store should not have opened the FIFO, so the writer is still waiting. A
                // non-blocking open for reading returns at once and releases it; without this,
                // join would never return.
                int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
                writer.join();
                if (fd >= 0) ::close(fd);
            }
            EXPECT_NE(store.problem().find(c.says), std::string::npos) << store.problem();
            EXPECT_TRUE(log.contains(LogLevel::Error, target.string()));
            EXPECT_EQ(store.getInt("level", 1), 1);
            EXPECT_FALSE(store.setInt("level", 2)); // kept for the run, never written
            EXPECT_EQ(store.getInt("level", 1), 2);
            // A batch must meet the same refusal, and it is endBatch that reports it.
            store.beginBatch();
            store.setInt("levelnumber", 3);
            EXPECT_FALSE(store.endBatch());
        }
        EXPECT_EQ(typeOf(target), kind);
        EXPECT_TRUE(filesStartingWith(target.filename().string() + ".").empty())
            << "something was moved or made beside it";
        if (target == dir / "profile") {
            EXPECT_EQ(read(dir / "profile" / "notes.txt"), "mine");
        }
    }
}

TEST_F(SettingsStoreTest, KeysWrittenInOneFrameReachTheDiskInOneReplace) {
    test::Harness h;
    ServiceOptions options;
    options.settingsPath = file;
    options.headless = true;
    installServices(h.engine(), options);
    SettingsStore& store = *h.engine().find<SettingsStore>();
    // What a win does: both counters in one frame, looking at the disk in between.
    struct TwoKeys : Stage {
        SettingsStore& store;
        fs::path file;
        int n = 0;
        std::string between;
        TwoKeys(SettingsStore& s, fs::path f) : store(s), file(std::move(f)) {}
        void update(Engine&) override {
            ++n;
            store.setInt("level", n);
            // Inside the frame setInt may change only memory, so the file must still show the
            // state before this frame.
            between = SettingsStoreTest::read(file);
            store.setInt("levelnumber", n);
        }
    };
    // The engine owns the stage, and the reference is kept to read `between` after each step.
    auto& writes = h.engine().addStage(std::make_unique<TwoKeys>(store, file));
    h.step();
    EXPECT_EQ(writes.between, "") << "the first key reached the disk alone";
    // Serves as the reference for the second frame, where the disk must show exactly this text
    // while memory already holds level 2.
    std::string afterOne = read(file);
    EXPECT_EQ(SettingsStore(file).getInt("level"), 1);
    EXPECT_EQ(SettingsStore(file).getInt("levelnumber"), 1);
    h.step();
    EXPECT_EQ(writes.between, afterOne) << "the first key reached the disk alone";
    EXPECT_EQ(SettingsStore(file).getInt("level"), 2);
    EXPECT_EQ(SettingsStore(file).getInt("levelnumber"), 2);
}

TEST_F(SettingsStoreTest, KillingAWriterNeverSplitsTheKeysAndItsLeftoversGoAtTheNextStart) {
    // The fixed seed repeats the same waiting times, though where a kill lands still depends on
    // scheduling.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store(file);
            // The child never leaves this loop, so only SIGKILL ends it. It goes on from the level
            // in the file, so each round builds on the one before.
            for (int n = store.getInt("level", 0) + 1;; ++n) {
                // Without the batch there would be moments with level at n and levelnumber still
                // at n - 1 on disk, and a kill in between would leave them apart.
                store.beginBatch();
                store.setInt("level", n);
                store.setInt("levelnumber", n);
                store.endBatch();
            }
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(500, 20000)(random)));
        ::kill(child, SIGKILL);
        // The child must be reaped before the next store opens: a killed process keeps its id
        // until then and would still look alive to a check by process id.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        SettingsStore after(file);
        // If the kill came before anything was written, both keys give the default 0 and still
        // agree.
        EXPECT_EQ(after.getInt("level", 0), after.getInt("levelnumber", 0)) << "round " << round;
        EXPECT_TRUE(filesStartingWith("settings.json.tmp-").empty()) << "round " << round;
        // No copy set aside means this start found no damaged text under the real name.
        EXPECT_TRUE(asideFiles().empty());
    }
}

TEST_F(SettingsStoreTest, OnlyTheTemporaryFilesOfProcessesThatAreGoneAreRemoved) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) std::_Exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // The number in the name is the writer's process id. The first belongs to a child that has
    // ended and been reaped, the second to the parent of this test, which is normally still
    // running, and the third to the ended child again but beside a different settings file.
    fs::path stale = dir / ("settings.json.tmp-" + std::to_string(gone));
    fs::path live = dir / ("settings.json.tmp-" + std::to_string(::getppid()));
    fs::path other = dir / ("other.json.tmp-" + std::to_string(gone));
    for (auto& p : {stale, live, other})
        std::ofstream(p) << "{}";
    SettingsStore store(file);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)); // that writer may still rename it
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(SettingsStoreTest, UnwritablePlaceWarnsAndKeepsTheValueForThisRun) {
    // The folder the file should go in is a plain file: nothing can be written there.
    fs::path blocker = dir / "blocker";
    // A path that leads through a plain file fails for every user, including root, who could get
    // past mere permission bits.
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
    // Copied at once, because changing the variable may invalidate the pointer that getenv
    // returned.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "peelrun" / "settings.json");
    {
        // Nothing in this test creates the peelrun folder, so the store has to make it for its
        // default path.
        SettingsStore store;
        store.setInt("level", 9);
    }
    EXPECT_TRUE(fs::exists(dir / "peelrun" / "settings.json"));
    EXPECT_EQ(SettingsStore().getInt("level"), 9);
    // `old` is only compared with null here: a variable that was not set must be removed again,
    // not set to an empty text.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace peel
