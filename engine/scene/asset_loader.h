#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"

namespace peel {

// Makes one asset from a path relative to assets/ (already checked to stay
// inside it); null with a message in `error` when it cannot.
using AssetLoaderFn =
    std::function<std::shared_ptr<Asset>(const std::string& relativePath, std::string& error)>;

// One loader per registered asset type name ("Mesh", "Material", "AudioClip").
// Register from a static initialiser (see AssetLoaderRegistration) so that
// `peelrun check` sees every loader without starting the engine; loaders
// should not need a window or a sound device (upload lazily).
void registerAssetLoader(const std::string& typeName, AssetLoaderFn loader);

struct AssetLoaderRegistration {
    AssetLoaderRegistration(const std::string& typeName, AssetLoaderFn loader) {
        registerAssetLoader(typeName, std::move(loader));
    }
};

// The loader for a type or, failing that, for the nearest base that has one.
const AssetLoaderFn* findAssetLoader(const TypeInfo& type);
// The type name that loader was registered under (the type or a base), or null.
const TypeInfo* assetLoaderType(const TypeInfo& type);

// Loads (or returns the cached) asset at `path` for a field declared as `type`.
// Null with `error` for a bad path, a type without a loader, a failing loader,
// or an asset that is not a `type` (when the asset's class is registered).
// The cache keeps one asset per (loader type, path); name and path are filled
// in when the loader left them empty.
std::shared_ptr<Asset> loadAsset(const TypeInfo& type, const std::string& path, std::string& error);

// The registered name of an asset type, or its C++ name when it never registered.
std::string assetTypeName(const TypeInfo& type);

// The JSON document of an asset file, for loaders: the path relative to
// assets/ is resolved, the file read and parsed strictly, and messages name
// the file as the user sees it. Nothing, with the problem in `error`, when no
// document could be made; a reader with errors (duplicate keys) otherwise.
std::optional<JsonReader> readAssetJson(const std::string& relativePath, std::string& error);

// Forgets every cached asset (holders keep theirs).
void clearAssetCache();

// What reading an asset file again did to the assets loaded from it.
enum class AssetReload {
    NotLoaded, // no asset was loaded from that path
    Swapped,   // each took the new contents in place: every holder sees them
    Forgotten, // a kind that cannot change in place: the next load reads the file again
    Failed,    // the file no longer loads (see the error); the assets keep what they had
};
// The assets loaded from `path` (relative to assets/), after its file changed.
AssetReload reloadAsset(const std::string& path, std::string& error);

} // namespace peel
