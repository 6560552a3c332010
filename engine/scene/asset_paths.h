#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace peel {

// The folder every asset path is relative to. Starts as the source tree's
// assets/ folder; a packaged build or a test points it elsewhere.
const std::filesystem::path& assetsRoot();
void setAssetsRoot(const std::filesystem::path& root);

// Checks the spelling of a path relative to assets/: not empty, not absolute,
// "/"-separated, no "." or ".." or empty segments, no backslashes or NULs.
// False with a message in `error` otherwise.
bool checkAssetPathSyntax(std::string_view relative, std::string& error);

// The file a relative asset path names, or nothing (with `error`) when the
// path is malformed or would leave assets/, also through a symbolic link:
// the canonical form of the result must lie inside the canonical assets root.
// The file need not exist.
std::optional<std::filesystem::path> resolveAssetPath(std::string_view relative, std::string& error);

// " (did you mean "models/crate.json"?)" for a relative asset path that names
// no file: the nearest path among the files of the deepest folder of it that
// exists; "" when none is near.
std::string nearestAssetPath(std::string_view relative);

// Whether `file` lies inside `folder` once both are made canonical (links
// followed): the one rule by which a file reached below a folder may be read.
bool liesInside(const std::filesystem::path& file, const std::filesystem::path& folder);

// The path of `file` relative to assets/ when it lies inside it ("scenes/a.json"),
// otherwise nothing. Compares canonical forms.
std::optional<std::string> assetRelativePath(const std::filesystem::path& file);

// A file name as shown in messages: relative to the working folder when it
// lies below it, otherwise as given.
std::string displayPath(const std::filesystem::path& file);

} // namespace peel
