#include "engine/audio/audio_mixer_group.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

namespace peel {

float AudioMixerGroup::effectiveVolume() const {
    float v = 1;
    int depth = 0;
    // The depth guard keeps a (malformed) cycle of parents from hanging.
    for (const AudioMixerGroup* g = this; g && depth < 32; g = g->parent.get(), ++depth) {
        if (g->mute) return 0;
        v *= std::max(0.0f, g->volume);
    }
    return v;
}

std::shared_ptr<AudioMixerGroup> loadAudioMixerGroupAsset(const std::string& relativePath,
                                                          std::string& error) {
    auto file = resolveAssetPath(relativePath, error);
    if (!file) return nullptr;
    std::ifstream in(*file);
    if (!in) {
        error = cat(relativePath, ": cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        error = cat(relativePath, ": not valid JSON (", e.what(), ")");
        return nullptr;
    }
    if (!doc.is_object()) {
        error = cat(relativePath, ": /: expected an object");
        return nullptr;
    }
    auto group = std::make_shared<AudioMixerGroup>();
    group->name = file->stem().string();
    group->path = relativePath;
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) {
            error = cat(relativePath, ": /name: expected a string");
            return nullptr;
        }
        group->name = doc["name"].get<std::string>();
    }
    if (doc.contains("volume")) {
        const auto& v = doc["volume"];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 4) {
            error = cat(relativePath, ": /volume: expected a number from 0 to 4");
            return nullptr;
        }
        group->volume = v.get<float>();
    }
    if (doc.contains("mute")) {
        if (!doc["mute"].is_boolean()) {
            error = cat(relativePath, ": /mute: expected true or false");
            return nullptr;
        }
        group->mute = doc["mute"].get<bool>();
    }
    if (doc.contains("parent") && !doc["parent"].is_null()) {
        if (!doc["parent"].is_string()) {
            error = cat(relativePath, ": /parent: expected a path under assets/");
            return nullptr;
        }
        std::string parentPath = doc["parent"].get<std::string>();
        if (parentPath == relativePath) {
            error = cat(relativePath, ": /parent: a group cannot be its own parent");
            return nullptr;
        }
        // Groups whose parents lead back to themselves would load forever.
        static thread_local std::vector<std::string> loading;
        if (std::find(loading.begin(), loading.end(), parentPath) != loading.end()) {
            error = cat(relativePath, ": /parent: the parents of ", parentPath, " lead back to it");
            return nullptr;
        }
        loading.push_back(relativePath);
        std::string parentError;
        auto parent = loadAsset(TypeRegistry::of<AudioMixerGroup>(), parentPath, parentError);
        loading.pop_back();
        group->parent = std::dynamic_pointer_cast<AudioMixerGroup>(parent);
        if (!group->parent) {
            error = cat(relativePath, ": /parent: ", parentError);
            return nullptr;
        }
    }
    return group;
}

PEEL_REFLECT(AudioMixerGroup, "AudioMixerGroup") {
    type.field("volume", &AudioMixerGroup::volume)
        .field("mute", &AudioMixerGroup::mute)
        .field("parent", &AudioMixerGroup::parent)
        .property("name", [](const AudioMixerGroup& g) { return g.name; });
}

static const AssetLoaderRegistration mixerGroupLoader("AudioMixerGroup",
                                                      [](const std::string& path,
                                                         std::string& error) -> std::shared_ptr<Asset> {
                                                          return loadAudioMixerGroupAsset(path, error);
                                                      });

} // namespace peel
