/*
 * Stores sound as interleaved floats that are either there from the start or made when sound() is
 * first called. In the second case makeOnFirstUse() keeps the function and the frame count,
 * samples() answers from that count, and sound() runs the function once and drops it. Loading
 * picks a decoder by file extension, then stamps the clip with its name and path.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_recipe.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

namespace peel {

// Out-of-range arguments are raised, channels and frequency to 1 and frames to 0, so later
// divisions have a valid divisor. 100 frames in 2 channels give 200 zeros.
std::shared_ptr<AudioClip> AudioClip::create(std::string name, int frames, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = std::max(1, channels);
    clip->frequency = std::max(1, frequency);
    clip->data.assign(size_t(std::max(0, frames)) * size_t(clip->channels), 0.0f);
    return clip;
}

int AudioClip::samples() const {
    if (make_) return pendingFrames_;
    // Integer division leaves out an incomplete last frame: 7 values in 2 channels count as 3
    // frames.
    return channels > 0 ? int(data.size() / size_t(channels)) : 0;
}

const std::vector<float>& AudioClip::sound() const {
    if (make_) {
        // Making the values is no change to the clip: its length and format were known already.
        auto& values = const_cast<AudioClip*>(this)->data;
        values.assign(size_t(pendingFrames_) * size_t(std::max(1, channels)), 0.0f);
        // The function leaves the member before it runs, so a call to sound() or samples() from
        // inside it finds the values vector instead of starting over.
        auto make = std::move(make_);
        make_ = nullptr;
        make(values);
    }
    return data;
}

// Only the frame count is fixed here; channels is read when sound() sizes the buffer, so it must
// be set by then.
void AudioClip::makeOnFirstUse(int frames, std::function<void(std::vector<float>&)> make) {
    data.clear();
    data.shrink_to_fit();
    pendingFrames_ = std::max(0, frames);
    make_ = std::move(make);
}

std::shared_ptr<AudioClip> loadAudioClipAsset(const std::string& relativePath, std::string& error) {
    auto file = resolveAssetPath(relativePath, error);
    if (!file) return nullptr;
    std::string ext = file->extension().string();
    // Lower-casing lets "STEP.WAV" match ".wav"; the unsigned char parameter keeps tolower from
    // getting a negative value, which is undefined.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::shared_ptr<AudioClip> clip;
    if (ext == ".json")
        clip = loadSoundRecipe(*file, error);
    else if (ext == ".wav" || ext == ".ogg" || ext == ".flac" || ext == ".oga")
        clip = loadAudioFile(*file, error);
    else
        error = cat(relativePath, ": not a sound (expected .wav, .ogg, .flac or a .json sound recipe)");
    if (!clip) return nullptr;
    // Set after loading, so these replace a name the loader gave: "sfx/step.wav" is named "step"
    // and keeps the full relative path.
    clip->name = file->stem().string();
    clip->path = relativePath;
    return clip;
}

PEEL_REFLECT(AudioClip, "AudioClip") {
    type.doc("Sound data in memory: interleaved float frames in [-1, 1]. Loaded from WAV, OGG or FLAC files, "
             "or synthesized from a sound recipe.");
    type.property("length", &AudioClip::length)
        .doc("Seconds.")
        .property("samples", &AudioClip::samples)
        .doc("Number of frames (known before a clip made on first use is made).")
        .property("frequency", [](const AudioClip& c) { return c.frequency; })
        .doc("Frames per second.")
        .property("channels", [](const AudioClip& c) { return c.channels; })
        .doc("Number of interleaved channels.")
        .property("name", [](const AudioClip& c) { return c.name; })
        .doc("The clip's name (its file name without the extension).");
}

static const AssetLoaderRegistration
    audioClipLoader("AudioClip", [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        return loadAudioClipAsset(path, error);
    });

} // namespace peel
