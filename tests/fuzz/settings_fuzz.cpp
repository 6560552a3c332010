// Feeds arbitrary bytes to the settings store as the player's settings file.
// Whatever the bytes, nothing the file held is lost: a file the store cannot
// use entirely is kept aside byte for byte, and what it did read survives a
// write and a fresh start.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/settings_store.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    static const fs::path dir = [] {
        Log::setConsoleEnabled(false);
        fs::path d = fs::temp_directory_path() / ("peel-fuzz-settings-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "settings.json";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    int level = 0;
    {
        SettingsStore store(file);
        if (!store.movedAside().empty() && slurp(store.movedAside()) != bytes)
            std::abort(); // lost what was saved
        level = store.getInt("level", 1);
        store.setInt("levelnumber", 7);
    }
    SettingsStore next(file);
    if (next.getInt("level", 1) != level || next.getInt("levelnumber", 0) != 7) std::abort();
    return 0;
}
