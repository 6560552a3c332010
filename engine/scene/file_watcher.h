#pragma once
// Tells which of a set of files changed since it last looked, by their
// modification time and size (a file that went or came counts too). It only
// looks when asked: the caller polls it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace peel {

class FileWatcher {
public:
    // From now on these files (their present state is the one to compare with).
    void watch(const std::vector<std::filesystem::path>& files);
    const std::map<std::filesystem::path, std::pair<int64_t, int64_t>>& files() const { return stamps_; }
    // The watched files that changed since the last call (or since watch()).
    std::vector<std::filesystem::path> changed();

private:
    static std::pair<int64_t, int64_t> stampOf(const std::filesystem::path& file);
    std::map<std::filesystem::path, std::pair<int64_t, int64_t>> stamps_; // time, size; -1 for missing
};

} // namespace peel
