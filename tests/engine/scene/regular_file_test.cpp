// Every reader of outside files refuses what is no regular file and what is
// too large, names it, and never waits on it or reads it to the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/physics/physic_material.h"
#include "engine/render/material.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_list.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {
namespace fs = std::filesystem;

// Uses the scratch folder itself as the assets root, so one file can be named both by its full
// path and by a path relative to the root. Console logging is off while a test runs, since
// refusals are what is being provoked.
class OutsideFiles : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch;
    void SetUp() override {
        Log::setConsoleEnabled(false);
        saved = assetsRoot();
        root = scratch.path();
        setAssetsRoot(root);
        // An asset cached by an earlier test under the same relative name could otherwise be
        // returned without its file being looked at.
        clearAssetCache();
    }
    void TearDown() override {
        setAssetsRoot(saved);
        clearAssetCache();
        Log::setConsoleEnabled(true);
    }
    // The special files, by what they are, at `name` under the scratch folder.
    fs::path make(const std::string& kind, const std::string& name) {
        fs::path p = root / name;
        if (kind == "folder")
            fs::create_directories(p);
        else if (kind == "FIFO")
            EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        else if (kind == "too large") {
            // Sparse: 65 MB of nothing that takes no room on the disk.
            int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0600);
            // 65 << 20 is 68157440 bytes, one megabyte more than the limit of 64 MB, which is
            // 67108864.
            EXPECT_EQ(::ftruncate(fd, off_t(65) << 20), 0);
            ::close(fd);
        }
        return p;
    }
    fs::path saved, root;
};

// One row of the table that brings differing reader interfaces down to one call: give it a file,
// get back the first problem as text. The tests can then loop over the readers without knowing
// their types.
struct Reader {
    const char* name;
    const char* file;
    bool asset; // named by a path under assets/, which can never be /dev/zero
    // The problem the reader reports for `path` (relative to the scratch
    // folder for assets), "" when it took the file.
    std::function<std::string(const fs::path& path, const std::string& relative)> read;
};

// An empty list becomes "", the value that stands for a file that was accepted; later errors are
// dropped.
std::string first(const std::vector<std::string>& errors) {
    return errors.empty() ? "" : errors.front();
}

// Gives the loader's error only when no asset came back, so a successful load yields "" whatever
// the error string holds.
std::string asset(const TypeInfo& type, const std::string& relative) {
    std::string error;
    return loadAsset(type, relative, error) ? "" : error;
}

// Built on the first call and shared afterwards. Asset rows use the relative name and the others
// the full path, which is why each lambda leaves one parameter unnamed. The two AudioClip rows
// differ only in the extension of their file, .json or .wav.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> list = {
        {"scene check", "scene.json", false,
         [](const fs::path& p, const std::string&) { return first(checkSceneFile(p)); }},
        {"input script", "script.json", false,
         [](const fs::path& p, const std::string&) { return first(loadInputScript(p.string()).errors); }},
        {"scene list", "scenes.json", false,
         [](const fs::path& p, const std::string&) {
             std::vector<std::string> errors;
             readSceneList(p, errors);
             return first(errors);
         }},
        {"material", "m.json", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<Material>(), r); }},
        {"surface material", "s.json", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<PhysicMaterial>(), r); }},
        {"mixer group", "g.json", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<AudioMixerGroup>(), r); }},
        {"animation clip", "c.json", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<AnimationClip>(), r); }},
        {"sound recipe", "r.json", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<AudioClip>(), r); }},
        {"sound file", "w.wav", true,
         [](const fs::path&, const std::string& r) { return asset(TypeRegistry::of<AudioClip>(), r); }},
        {"any JSON", "j.json", false,
         [](const fs::path& p, const std::string&) {
             // The reader collects its problems itself, so they are taken from errors() and the
             // result of readFile is not needed.
             JsonReader reader(p.string());
             reader.readFile(p);
             return first(reader.errors());
         }},
    };
    return list;
}

// Runs 3 kinds against 10 readers, 30 pairs in all. Opening a FIFO for reading normally blocks
// until a writer comes, so a reader that opens first and looks later would hang here instead of
// failing.
TEST_F(OutsideFiles, WhatIsNoRegularFileOrTooLargeIsRefusedByEveryReader) {
    const std::pair<const char*, const char*> kinds[] = {
        {"folder", "not a regular file (a folder)"},
        {"FIFO", "not a regular file (a FIFO)"},
        {"too large", "larger than 64 MB"},
    };
    for (auto& [kind, says] : kinds)
        for (const Reader& reader : readers()) {
            SCOPED_TRACE(std::string(reader.name) + " given a " + kind);
            // Three letters of the kind keep the names apart within one scratch folder: "folder"
            // and "scene.json" give "fol-scene.json". The extension stays at the end.
            std::string relative = std::string(kind).substr(0, 3) + "-" + reader.file;
            fs::path path = make(kind, relative);
            std::string problem = reader.read(path, relative);
            EXPECT_NE(problem.find(says), std::string::npos) << problem;
            EXPECT_NE(problem.find(relative), std::string::npos) << "the message names the file: " << problem;
            EXPECT_TRUE(fs::exists(path)) << "moved away";
        }
}

// /dev/zero delivers bytes without end, so a reader that went on until end of file would not
// return. This runs for the four readers that take a full path.
TEST_F(OutsideFiles, ADeviceIsNeverReadToTheEnd) {
    for (const Reader& reader : readers()) {
        if (reader.asset) continue;
        SCOPED_TRACE(reader.name);
        std::string problem = reader.read("/dev/zero", "");
        // The single "/" between the colons is the place within the document, here the whole of
        // it, as nothing was parsed.
        EXPECT_NE(problem.find("/dev/zero: /: not a regular file (a device)"), std::string::npos) << problem;
    }
}

} // namespace
} // namespace peel
