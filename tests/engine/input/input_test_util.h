#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace peel::test {

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& name, const std::string& content = {}) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("peel-input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / name).string();
        if (!content.empty()) std::ofstream(path_) << content;
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& path() const { return path_; }
    std::string read() const {
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path dir_;
    std::string path_;
};

} // namespace peel::test
