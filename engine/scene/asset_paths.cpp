#include "engine/scene/asset_paths.h"

#include <algorithm>
#include <vector>

#include <mutex>
#include <sys/stat.h>
#include <system_error>

#include "engine/scene/json_reader.h"

#ifndef PEELRUN_SOURCE_ASSETS
#define PEELRUN_SOURCE_ASSETS "assets"
#endif

namespace peel {

namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& rootStorage() {
    static std::vector<fs::path> roots{PEELRUN_SOURCE_ASSETS};
    return roots;
}

// Canonical where the path exists, the existing prefix made canonical otherwise.
fs::path canonicalish(const fs::path& p) {
    std::error_code ec;
    fs::path result = fs::weakly_canonical(p, ec);
    if (ec) return fs::absolute(p, ec).lexically_normal();
    return result;
}

bool inside(const fs::path& file, const fs::path& root) {
    auto r = root.begin(), f = file.begin();
    for (; r != root.end(); ++r, ++f) {
        if (r->empty()) continue; // a trailing separator on the root
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

// Whether `root` / `relative` stays inside one of the canonical `roots`
// (`root` among them). The spelling has no "..", so only a link among the
// relative path's own parts can lead out: each part is looked at without
// following it, and the whole path is made canonical only when one of them
// is a link. A part that is missing (or cannot be looked at) ends the walk:
// nothing below it exists to lead out.
bool staysInside(const fs::path& root, const std::vector<fs::path>& roots, std::string_view relative) {
    std::string at = root.string();
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (at.empty() || at.back() != '/') at += '/';
        at.append(relative.substr(start, end - start));
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return true;
        if (S_ISLNK(st.st_mode)) {
            fs::path real = canonicalish(root / fs::path(std::string(relative)));
            return std::any_of(roots.begin(), roots.end(),
                               [&](const fs::path& r) { return inside(real, r); });
        }
        start = end + 1;
    }
    return true;
}
} // namespace

namespace {
// The folders made canonical, once per change of the stack: every path is
// resolved below these, so a folder re-pointed while the program runs cannot
// move reads elsewhere.
std::vector<fs::path> canonicalRoots() {
    static std::mutex mutex;
    static std::vector<fs::path> of, canonical;
    static bool made = false;
    std::lock_guard lock(mutex); // assets may be loaded from more than one thread
    if (!made || of != rootStorage()) {
        of = rootStorage();
        canonical.clear();
        for (const fs::path& r : of)
            canonical.push_back(canonicalish(r));
        made = true;
    }
    return canonical;
}
} // namespace

const std::vector<fs::path>& assetRoots() {
    return rootStorage();
}

void setAssetRoots(std::vector<fs::path> roots) {
    if (roots.empty()) roots.emplace_back(PEELRUN_SOURCE_ASSETS);
    rootStorage() = std::move(roots);
}

const fs::path& assetsRoot() {
    return rootStorage().front();
}

void setAssetsRoot(const fs::path& root) {
    rootStorage() = {root};
}

bool checkAssetPathSyntax(std::string_view relative, std::string& error) {
    if (relative.empty()) {
        error = "an asset path is empty";
        return false;
    }
    if (relative.find('\0') != std::string_view::npos) {
        error = "an asset path contains a NUL character";
        return false;
    }
    if (relative.find('\\') != std::string_view::npos) {
        error = "asset paths use \"/\", not \"\\\": \"" + std::string(relative) + "\"";
        return false;
    }
    if (relative.front() == '/' || fs::path(std::string(relative)).is_absolute() ||
        (relative.size() >= 2 && relative[1] == ':')) {
        error = "asset paths are relative to assets/, not absolute: \"" + std::string(relative) + "\"";
        return false;
    }
    size_t start = 0;
    while (true) {
        size_t end = relative.find('/', start);
        std::string_view segment = relative.substr(start, end == std::string_view::npos ? end : end - start);
        if (segment == "..") {
            error = "an asset path may not leave assets/ (\"..\"): \"" + std::string(relative) + "\"";
            return false;
        }
        if (segment.empty() || segment == ".") {
            error = "an asset path has an empty or \".\" segment: \"" + std::string(relative) + "\"";
            return false;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> resolveAssetPath(std::string_view relative, std::string& error) {
    if (!checkAssetPathSyntax(relative, error)) return std::nullopt;
    const std::vector<fs::path> roots = canonicalRoots();
    std::optional<fs::path> first;
    for (const fs::path& root : roots) {
        fs::path full = root / fs::path(std::string(relative));
        if (!staysInside(root, roots, relative)) {
            error = "asset path \"" + std::string(relative) + "\" leads outside " +
                    (roots.size() == 1 ? std::string("assets/") : "the assets folders") + " (through a link)";
            return std::nullopt;
        }
        std::error_code ec;
        if (roots.size() == 1 || fs::exists(full, ec)) return full;
        if (!first) first = std::move(full);
    }
    return first;
}

bool liesInside(const fs::path& file, const fs::path& folder) {
    return inside(canonicalish(file), canonicalish(folder));
}

std::optional<std::string> assetRelativePath(const fs::path& file) {
    fs::path real = canonicalish(file);
    for (const fs::path& root : canonicalRoots()) {
        if (!inside(real, root)) continue;
        fs::path rel = real.lexically_relative(root);
        if (rel.empty() || rel == ".") return std::nullopt;
        return rel.generic_string();
    }
    return std::nullopt;
}

std::string assetFoldersLabel() {
    const auto& roots = assetRoots();
    if (roots.size() == 1) return "assets/";
    std::string out = "any assets folder (";
    for (size_t i = 0; i < roots.size(); ++i)
        out += (i ? ", " : "") + displayPath(roots[i]);
    return out + ")";
}

bool liesInsideAssetRoots(const fs::path& file) {
    fs::path real = canonicalish(file);
    for (const fs::path& root : canonicalRoots())
        if (inside(real, root)) return true;
    return false;
}

std::string displayPath(const fs::path& file) {
    if (file.is_relative()) return file.generic_string();
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec && inside(file.lexically_normal(), cwd)) {
        fs::path rel = file.lexically_normal().lexically_relative(cwd);
        if (!rel.empty()) return rel.generic_string();
    }
    return file.generic_string();
}

std::string nearestAssetPath(std::string_view relative) {
    std::string error;
    if (!checkAssetPathSyntax(relative, error)) return "";
    std::string wanted(relative);
    size_t slash = wanted.rfind('/');
    std::string folder = slash == std::string::npos ? "" : wanted.substr(0, slash);
    const std::vector<fs::path>& roots = assetRoots();
    std::error_code ec;
    auto existsSomewhere = [&](const std::string& f) {
        return std::any_of(roots.begin(), roots.end(),
                           [&](const fs::path& r) { return fs::is_directory(r / f, ec); });
    };
    if (existsSomewhere(folder)) {
        // The folder is right: the nearest name among its files of the same
        // kind, in every assets folder that has it.
        fs::path name = wanted.substr(slash == std::string::npos ? 0 : slash + 1);
        std::vector<std::string> stems;
        for (const fs::path& root : roots)
            // A root without the folder sets ec and is passed over.
            for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code fec;
                if (it->is_regular_file(fec) && it->path().extension() == name.extension())
                    stems.push_back(it->path().stem().string());
            }
        const std::string* near = nearestName(name.stem().string(), stems);
        if (!near) return "";
        return " (did you mean " +
               inQuotes((folder.empty() ? "" : folder + "/") + *near + name.extension().string()) + "?)";
    }
    // A folder is misspelt: every file below the deepest one of the path that exists.
    while (!folder.empty() && !existsSomewhere(folder)) {
        size_t up = folder.rfind('/');
        folder = up == std::string::npos ? "" : folder.substr(0, up);
    }
    std::vector<std::string> candidates;
    for (const fs::path& root : roots) {
        ec.clear();
        fs::recursive_directory_iterator it(root / folder, fs::directory_options::skip_permission_denied, ec),
            end;
        for (; !ec && it != end && candidates.size() < 5000; it.increment(ec)) {
            std::error_code fec;
            if (it->is_regular_file(fec))
                candidates.push_back(it->path().lexically_relative(root).generic_string());
        }
    }
    return didYouMean(wanted, candidates);
}

} // namespace peel
