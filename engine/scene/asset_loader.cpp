/*
 * Finds the loader for an asset type, runs it and caches the result, so that later requests for
 * the same path share one object. loadAsset() looks in the cache, resolves the path, calls the
 * loader and checks the type of what came back before storing it. reloadAsset() runs the loaders
 * again for assets already cached and either refreshes them in place or drops them from the cache.
 * One mutex guards the loaders and the cache, and it is released while a loader runs.
 */
#include "engine/scene/asset_loader.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <mutex>

#include "engine/scene/asset_paths.h"

namespace peel {

namespace {
struct LoaderTable {
    std::mutex mutex;
    std::map<std::string, AssetLoaderFn, std::less<>> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;
};
// Built on first use, so static initialisers in other source files can register loaders whatever
// order they run in.
LoaderTable& table() {
    static LoaderTable t;
    return t;
}

} // namespace

std::string assetTypeName(const TypeInfo& type) {
    if (!type.name.empty()) return type.name;
    int status = 0;
    char* d = abi::__cxa_demangle(type.cppType.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : type.cppType.name();
    // The demangled string comes from malloc and is owned here; free accepts the null left by a
    // failure.
    std::free(d);
    if (out.rfind("peel::", 0) == 0) out = out.substr(6);
    return out;
}

namespace {
std::string nameOf(const TypeInfo& type) {
    return assetTypeName(type);
}
} // namespace

void registerAssetLoader(const std::string& typeName, AssetLoaderFn loader) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Registering a name again replaces its earlier loader.
    t.loaders[typeName] = std::move(loader);
}

const TypeInfo* assetLoaderType(const TypeInfo& type) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Starts at the type itself, so its own loader wins over one registered for a base.
    for (const TypeInfo* p = &type; p; p = p->base)
        if (t.loaders.count(nameOf(*p))) return p;
    return nullptr;
}

const AssetLoaderFn* findAssetLoader(const TypeInfo& type) {
    // Has to come before the lock below: assetLoaderType() takes the same mutex, which is not
    // recursive.
    const TypeInfo* owner = assetLoaderType(type);
    if (!owner) return nullptr;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.loaders.find(nameOf(*owner));
    return it == t.loaders.end() ? nullptr : &it->second;
}

std::shared_ptr<Asset> loadAsset(const TypeInfo& type, const std::string& path, std::string& error) {
    // Only a path that was resolved and loaded is in the cache: the path is
    // looked at again only when the file is to be read.
    const TypeInfo* owner = assetLoaderType(type);
    if (!owner) {
        error = "no loader is registered for assets of type " + nameOf(type);
        return nullptr;
    }
    auto& t = table();
    // Keyed by the type that owns the loader, not the one asked for, so a base and a derived type
    // served by one loader share the cached asset.
    std::pair<std::string, std::string> key{nameOf(*owner), path};
    AssetLoaderFn loader;
    {
        std::lock_guard lock(t.mutex);
        // A destroyed asset may still sit in the cache; it counts as absent and is loaded again.
        if (auto it = t.cache.find(key); it != t.cache.end() && !it->second->destroyed()) {
            loader = nullptr;
            std::shared_ptr<Asset> cached = it->second;
            const TypeInfo* actual = TypeRegistry::find(typeid(*cached));
            // A class that was never registered has no TypeInfo to compare, so it passes
            // unchecked.
            if (actual && !actual->isA(type)) {
                error = "asset \"" + path + "\" is a " + actual->name + ", not a " + nameOf(type);
                return nullptr;
            }
            return cached;
        }
        // Copied so that the loader can run after the lock is released. A loader may itself call
        // loadAsset() for assets it depends on, which would deadlock if the mutex were still held.
        loader = t.loaders[key.first];
    }
    if (!resolveAssetPath(path, error)) return nullptr;
    std::string loaderError;
    std::shared_ptr<Asset> asset;
    try {
        asset = loader(path, loaderError);
    } catch (const std::exception& e) {
        loaderError = e.what();
        asset = nullptr;
    } catch (...) {
        loaderError = "the loader failed";
        asset = nullptr;
    }
    if (!asset) {
        std::error_code ec;
        // Resolved again only to learn whether the file exists; the suggestion of a near path is
        // added just when it does not. The error text is overwritten below.
        auto file = resolveAssetPath(path, error);
        bool missing = file && !std::filesystem::exists(*file, ec);
        error = "cannot load " + nameOf(type) + " \"" + path + "\"" +
                (loaderError.empty() ? "" : ": " + loaderError) + (missing ? nearestAssetPath(path) : "");
        return nullptr;
    }
    const TypeInfo* actual = TypeRegistry::find(typeid(*asset));
    if (actual && !actual->isA(type)) {
        error = "asset \"" + path + "\" is a " + actual->name + ", not a " + nameOf(type);
        return nullptr;
    }
    if (asset->path.empty()) asset->path = path;
    if (asset->name.empty()) {
        auto slash = path.rfind('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        auto dot = base.rfind('.');
        // Only the last extension goes: "models/rock.v2.obj" becomes "rock.v2". A name whose only
        // dot comes first, such as ".rock", stays whole.
        asset->name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    }
    std::lock_guard lock(t.mutex);
    // Another call may have stored this key while the loader ran unlocked. The stored asset is
    // then returned and this one dropped, so callers share one object, unless the stored one has
    // been destroyed.
    auto [it, inserted] = t.cache.emplace(key, asset);
    if (!inserted && it->second->destroyed()) it->second = asset;
    return it->second;
}

std::optional<JsonReader> readAssetJson(const std::string& relativePath, std::string& error) {
    auto file = resolveAssetPath(relativePath, error);
    if (!file) return std::nullopt;
    JsonReader reader(displayPath(*file));
    if (!reader.readFile(*file)) {
        error = reader.summary();
        return std::nullopt;
    }
    return reader;
}

void clearAssetCache() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.cache.clear();
}

AssetReload reloadAsset(const std::string& path, std::string& error) {
    auto& t = table();
    // Gathered under the lock and worked on after it, since loaders must run unlocked. The shared
    // pointers keep the assets alive meanwhile; one path can appear several times, once for each
    // loader type.
    std::vector<std::pair<std::shared_ptr<Asset>, AssetLoaderFn>> loaded;
    {
        std::lock_guard lock(t.mutex);
        for (auto& [key, asset] : t.cache)
            if (key.second == path && !asset->destroyed()) loaded.emplace_back(asset, t.loaders[key.first]);
    }
    if (loaded.empty()) return AssetReload::NotLoaded;
    AssetReload result = AssetReload::Swapped;
    for (auto& [asset, loader] : loaded) {
        std::string why;
        std::shared_ptr<Asset> fresh;
        try {
            // Calls the loader directly, as loadAsset() would just return the cached asset.
            fresh = resolveAssetPath(path, why) ? loader(path, why) : nullptr;
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!fresh) {
            error = "cannot load \"" + path + "\"" + (why.empty() ? "" : ": " + why);
            return AssetReload::Failed;
        }
        if (asset->takeContentsOf(*fresh)) continue;
        std::lock_guard lock(t.mutex);
        // A structured binding is named through a plain reference: the
        // browser build's compiler cannot capture one.
        const auto& stale = asset;
        // Erased by identity, so the asset goes whatever key it is under. Holders keep the old
        // object.
        std::erase_if(t.cache, [&](const auto& entry) { return entry.second == stale; });
        // One forgotten asset decides the result, even when others from this path were swapped in
        // place.
        result = AssetReload::Forgotten;
    }
    return result;
}

} // namespace peel
