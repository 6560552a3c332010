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
#include "tests/fuzz/fuzz_input_file.h"

namespace fs = std::filesystem;
using peel::fuzz::slurp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fs::path file = peel::fuzz::writeInputFile("settings", "settings.json", bytes);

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
