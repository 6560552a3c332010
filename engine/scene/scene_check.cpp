/*
 * Sorts JSON files by their top-level content and passes them to the matching reader, gathering
 * errors, warnings and a count. runCheck turns its arguments, or the asset roots when there are
 * none, into files; checkOne decides for one file whether it is checked, reported or passed over.
 * Both append to the same lists, which are printed only after every target is done, warnings
 * first. Only errors affect the return value.
 */
#include "engine/scene/scene_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_list.h"

namespace peel {

namespace fs = std::filesystem;

namespace {
// `named` is true for a path given directly and false for a file found below a folder. It matters
// for two kinds: a scene list or unrelated JSON is passed over silently and uncounted when merely
// found, but read or reported when named.
void checkOne(const fs::path& file, bool named, std::vector<std::string>& errors,
              std::vector<std::string>& warnings, int& checked) {
    auto check = [&] {
        ++checked;
        std::vector<std::string> w;
        auto e = checkSceneFile(file, &w);
        errors.insert(errors.end(), e.begin(), e.end());
        warnings.insert(warnings.end(), w.begin(), w.end());
    };
    switch (classifySceneFile(file)) {
    case SceneFileKind::Scene:
    case SceneFileKind::Template:
        check();
        break;
    case SceneFileKind::SceneList:
        if (named) {
            ++checked;
            readSceneList(file, errors);
        }
        break;
    case SceneFileKind::Other:
        if (named)
            errors.push_back(displayPath(file) +
                             ": /: not a scene or template (expected \"objects\" or \"object\" at the top)");
        break;
    case SceneFileKind::Invalid:
        // Not JSON, or not an object: the checker says exactly what is wrong.
        check();
        break;
    }
}
} // namespace

int runCheck(const std::vector<std::string>& paths, std::ostream& out) {
    std::vector<std::string> targets = paths;
    if (targets.empty())
        for (const fs::path& root : assetRoots())
            targets.push_back(root.string());
    std::vector<std::string> errors, warnings;
    int checked = 0;
    for (const std::string& p : targets) {
        fs::path path(p);
        // `ec` drives the directory walk and ends it when set. Queries on a single entry use `fec`
        // instead, so one unreadable entry cannot stop the search.
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            // What is found below a folder is read by the loader's rule: a link
            // may not lead out of the assets folders (or, for a folder outside
            // them, out of that folder).
            const bool inAssets = liesInsideAssetRoots(path);
            std::vector<fs::path> files;
            fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end; it.increment(ec)) {
                const fs::path& f = it->path();
                if (f.extension() != ".json" || f.filename() == "scenes.json") continue;
                std::error_code fec;
                // is_regular_file follows links, so a dangling link or a link to a folder would
                // fail it. The is_symlink test lets those through to the outside check below; only
                // entries that lead to a regular file are then collected.
                if (!it->is_regular_file(fec) && !it->is_symlink(fec)) continue;
                if (inAssets ? !liesInsideAssetRoots(f) : !liesInside(f, path)) {
                    std::string outside = !inAssets                  ? displayPath(path)
                                          : assetRoots().size() == 1 ? displayPath(assetsRoot())
                                                                     : std::string("the assets folders");
                    errors.push_back(
                        fileProblem(displayPath(f), "",
                                    "leads outside " + outside + " (through a link); it is not read"));
                    continue;
                }
                if (it->is_regular_file(fec)) files.push_back(f);
            }
            // Files collected before the walk failed are still checked below.
            if (ec) errors.push_back(displayPath(path) + ": /: cannot be searched: " + ec.message());
            // Directory iteration has no specified order; sorting keeps the output the same from
            // run to run.
            std::sort(files.begin(), files.end());
            for (auto& f : files)
                checkOne(f, false, errors, warnings, checked);
        } else if (fs::exists(path, ec)) {
            checkOne(path, true, errors, warnings, checked);
        } else {
            errors.push_back(p + ": /: no such file or folder");
        }
    }
    for (auto& w : warnings)
        out << "warning: " << w << "\n";
    for (auto& e : errors)
        out << e << "\n";
    if (!errors.empty()) return 1;
    out << "checked " << checked << " file" << (checked == 1 ? "" : "s") << ": no errors\n";
    return 0;
}

} // namespace peel
