// Feeds arbitrary bytes to the asset loaders as the text of an asset file.
// The first line names the loader (Material, PhysicMaterial, AudioMixerGroup,
// AnimationClip, AudioClip for a sound recipe); the rest is the file. Whatever
// the bytes, a loader may not crash, and gives an asset or a message that
// names the file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        Log::setConsoleEnabled(false);
        fs::path r = fs::temp_directory_path() / ("peel-fuzz-assets-" + std::to_string(::getpid()));
        fs::create_directories(r / "fuzz");
        // The engine's shaders, so that materials get past their shader.
        std::error_code ec;
        fs::copy(fs::path(assetsRoot()) / "shaders", r / "shaders",
                 fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        setAssetsRoot(r);
        return r;
    }();
    static const char* loaders[] = {"Material", "PhysicMaterial", "AudioMixerGroup", "AnimationClip",
                                    "AudioClip"};
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t newline = bytes.find('\n');
    std::string name = bytes.substr(0, newline);
    std::string text = newline == std::string::npos ? std::string() : bytes.substr(newline + 1);
    const char* loader = loaders[(size ? data[0] : 0) % 5];
    for (const char* l : loaders)
        if (name == l) loader = l;
    const TypeInfo* type = TypeRegistry::find(loader);
    if (!type) std::abort(); // a loader of the engine is not linked in

    std::ofstream(root / "fuzz" / "input.json", std::ios::binary) << text;
    clearAssetCache();
    std::string error;
    auto asset = loadAsset(*type, "fuzz/input.json", error);
    if (!asset && error.find("input.json") == std::string::npos) std::abort();
    return 0;
}
