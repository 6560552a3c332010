#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

// The folders asset paths are relative to, searched first to last: a game's
// own folder stacked over the stock one, say. A path names the file in the
// first folder that holds it; the game, `check` and the inspector all resolve
// through here. Starts as the source tree's assets/ folder alone; a packaged
// build or a test points it elsewhere.
const std::vector<std::filesystem::path>& assetRoots();
void setAssetRoots(std::vector<std::filesystem::path> roots);
// The first folder of the stack (the only one, unless several were set).
const std::filesystem::path& assetsRoot();
// Makes `root` the only folder.
void setAssetsRoot(const std::filesystem::path& root);

// Checks the spelling of a path relative to assets/: not empty, not absolute,
// "/"-separated, no "." or ".." or empty segments, no backslashes or NULs.
// False with a message in `error` otherwise.
bool checkAssetPathSyntax(std::string_view relative, std::string& error);

// The file a relative asset path names: in the first folder of the stack
// where it exists, or in the first folder when it exists nowhere (the file
// need not exist). Nothing (with `error`) when the path is malformed or would
// leave the folders, also through a symbolic link: the canonical form of the
// result must lie inside one of the canonical folders, so a link in a game's
// folder may lead into the stock one.
std::optional<std::filesystem::path> resolveAssetPath(std::string_view relative, std::string& error);

// " (did you mean "models/crate.json"?)" for a relative asset path that names
// no file: the nearest path among the files of the deepest folder of it that
// exists; "" when none is near.
std::string nearestAssetPath(std::string_view relative);

// Whether `file` lies inside `folder` once both are made canonical (links
// followed): the one rule by which a file reached below a folder may be read.
bool liesInside(const std::filesystem::path& file, const std::filesystem::path& folder);

// The path of `file` relative to the first folder of the stack that holds
// it ("scenes/a.json"), otherwise nothing. Compares canonical forms.
std::optional<std::string> assetRelativePath(const std::filesystem::path& file);

// Where asset paths are looked for, as messages say it: "assets/" for the one
// folder, "any assets folder (game/, assets/)" for a stack.
std::string assetFoldersLabel();

// Whether `file` lies inside one of the folders of the stack.
bool liesInsideAssetRoots(const std::filesystem::path& file);

// A file name as shown in messages: relative to the working folder when it
// lies below it, otherwise as given.
std::string displayPath(const std::filesystem::path& file);

} // namespace peel
