#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/scratch_folder.h"

namespace peel::test {

// A file in a scratch folder of its own, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& name, const std::string& content = {}) {
        path_ = (dir_ / name).string();
        if (!content.empty()) std::ofstream(path_) << content;
    }
    const std::string& path() const { return path_; }
    std::string read() const {
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    ScratchFolder dir_;
    std::string path_;
};

} // namespace peel::test
