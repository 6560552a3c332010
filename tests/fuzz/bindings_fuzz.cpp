// Feeds arbitrary bytes to the input bindings as the player's bindings file.
// Whatever the bytes, nothing the file held is lost: a file that is not used
// entirely is kept aside byte for byte, and every binding that was read
// survives a rebinding and a fresh start.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "engine/core/log.h"
#include "kit/input/input_bindings.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace fs = std::filesystem;
using peel::fuzz::slurp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fs::path file = peel::fuzz::writeInputFile("bindings", "bindings.json", bytes);

    std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> read;
    {
        InputBindings bindings(file);
        if (!bindings.movedAside().empty() && slurp(bindings.movedAside()) != bytes)
            std::abort(); // lost what was saved
        bindings.forEach([&](const InputBindings::Binding& b) {
            read.emplace_back(b.player, b.input, b.device, b.field, b.control);
        });
        if (!bindings.set("Player0", "Jump", "Keyboard", "Name", "J")) std::abort();
    }
    InputBindings next(file);
    if (!next.movedAside().empty()) std::abort(); // what was written reads back whole
    if (next.find("Player0", "Jump", "Keyboard", "Name") != "J") std::abort();
    for (auto& [player, input, device, field, control] : read) {
        bool rebound = player == "Player0" && input == "Jump" && device == "Keyboard" && field == "Name";
        if (!rebound && next.find(player, input, device, field) != control) std::abort();
    }
    return 0;
}
