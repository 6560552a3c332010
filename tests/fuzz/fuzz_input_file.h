#pragma once
// A fuzz input written as the file a reader opens: each run starts from an
// empty folder of this process's own, so a file kept aside by one input is
// never mistaken for the next one's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"

namespace peel::fuzz {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the input to a fresh `folder`/`name` and returns its path.
inline std::filesystem::path writeInputFile(const std::string& folder, const std::string& name,
                                            const std::string& bytes) {
    namespace fs = std::filesystem;
    static const fs::path dir = [&] {
        Log::setConsoleEnabled(false);
        return fs::temp_directory_path() / ("peel-fuzz-" + folder + "-" + std::to_string(::getpid()));
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

} // namespace peel::fuzz
