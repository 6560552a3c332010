/*
 * Works out how loud a mixer group is once its parents are applied, and loads groups from JSON
 * files. A group's parent is itself an asset, so reading one file can lead to loading the next one
 * up the chain. Loading keeps a list of the paths in progress to catch a chain that returns to its
 * start, and the volume walk has its own limit for cycles built by other means.
 */
#include "engine/audio/audio_mixer_group.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/record_reader.h"

namespace peel {

// Multiplies from this group upwards: 0.5 under a parent at 0.8 gives 0.4. A negative volume
// counts as 0, and a mute found on the way ends the walk with 0. Groups past the 32nd are not
// counted.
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
    // Groups whose parents lead back to themselves would load forever.
    static thread_local std::vector<std::string> loading;
    // If a.json names b.json as its parent and b.json names a.json, the nested request for a.json
    // finds its path still listed and fails here.
    if (std::find(loading.begin(), loading.end(), relativePath) != loading.end()) {
        error = cat(relativePath, ": the parents of this group lead back to it");
        return nullptr;
    }
    auto reader = readAssetJson(relativePath, error);
    if (!reader) return nullptr;
    auto group = std::make_shared<AudioMixerGroup>();
    group->name = std::filesystem::path(relativePath).stem().string();
    group->path = relativePath;
    JsonAt top = reader->top();
    if (reader->isObject(top, "an object of the group's fields")) {
        // A name in the file wins over the file stem set above. It is read by hand because it is
        // registered as a read-only property, and so is passed below as a key to leave alone.
        if (auto name = reader->getString(reader->member(top, "name"))) group->name = *name;
        // The path is listed just while the fields are read, since that is when the parent gets
        // loaded. Left in the list, it would make a later load of the same file look like a cycle.
        loading.push_back(relativePath);
        readRecordFields(*reader, top, TypeRegistry::of<AudioMixerGroup>(), group.get(), {"name"});
        loading.pop_back();
    }
    return reader->result(group, error);
}

PEEL_REFLECT(AudioMixerGroup, "AudioMixerGroup") {
    type.doc("An output group of audio sources with its own volume; groups nest, and a source is heard at "
             "its own volume times that of its group and the group's parents.");
    type.field("volume", &AudioMixerGroup::volume, ValidRange(NumberRange::between(0, 4)))
        .doc("The group's volume factor, 0 to 1.")
        .field("mute", &AudioMixerGroup::mute)
        .doc("Silence every source of the group and of the groups below it.")
        .field("parent", &AudioMixerGroup::parent)
        .doc("The group this one feeds into; none: the master output.")
        .property("name", [](const AudioMixerGroup& g) { return g.name; })
        .doc("The group's name.");
}

static const AssetLoaderRegistration mixerGroupLoader("AudioMixerGroup",
                                                      [](const std::string& path,
                                                         std::string& error) -> std::shared_ptr<Asset> {
                                                          return loadAudioMixerGroupAsset(path, error);
                                                      });

} // namespace peel
