#include "engine/services/kept_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/file_replace.h"
#include "engine/core/log.h"

namespace peel {
namespace fs = std::filesystem;

namespace {
std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

fs::path asideName(const fs::path& file) {
    std::string base = file.string() + ".bad-" + timestamp();
    fs::path candidate = base;
    for (int n = 1; fs::exists(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}
} // namespace

KeptFile::KeptFile(fs::path path, std::string label) : path_(std::move(path)), label_(std::move(label)) {}

std::string KeptFile::subject() const {
    return label_ + " " + path_.string();
}

std::optional<std::string> KeptFile::read() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return std::nullopt;
    if (!fs::is_regular_file(path_, ec)) {
        setAside("is not a regular file");
        return std::nullopt;
    }
    if (auto size = fs::file_size(path_, ec); !ec && size > MaxBytes) {
        setAside(cat("is larger than ", MaxBytes, " bytes"));
        return std::nullopt;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        setAside(cat("cannot be read (", std::strerror(errno), ")"));
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void KeptFile::setAside(const std::string& reason) {
    fs::path aside = asideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat(subject(), " ", reason, "; defaults are used. It could not be moved aside (",
                       ec.message(), "), so it will not be overwritten"));
        return;
    }
    movedAside_ = aside;
    logWarning(cat(subject(), " ", reason, "; defaults are used and the file was moved to ", aside.string()));
}

void KeptFile::keepCopy(const std::string& what) {
    fs::path copy = asideName(path_);
    std::error_code ec;
    fs::copy_file(path_, copy, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat(subject(), ": ", what, "; a copy could not be kept (", ec.message(),
                       "), so the file will not be overwritten"));
        return;
    }
    movedAside_ = copy;
    logWarning(cat(subject(), ": ", what, "; the file is kept as ", copy.string()));
}

bool KeptFile::write(std::string_view text) {
    std::error_code ec;
    if (badFilePending_) {
        // The bad file could not be kept aside earlier: try once more before writing over it.
        fs::path aside = asideName(path_);
        if (fs::exists(path_, ec)) fs::rename(path_, aside, ec);
        if (ec) {
            logWarning(cat(subject(), " is not written: the earlier file could not be moved aside"));
            return false;
        }
        movedAside_ = aside;
        badFilePending_ = false;
    }
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    std::string why;
    if (!replaceFile(path_, text, why)) {
        logWarning(cat(subject(), " could not be written: ", why));
        return false;
    }
    return true;
}

} // namespace peel
