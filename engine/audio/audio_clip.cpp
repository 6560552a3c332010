#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>

#include "engine/audio/sound_recipe.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"

namespace peel {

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
    return channels > 0 ? int(data.size() / size_t(channels)) : 0;
}

const std::vector<float>& AudioClip::sound() const {
    if (make_) {
        // Making the values is no change to the clip: its length and format were known already.
        auto& values = const_cast<AudioClip*>(this)->data;
        values.assign(size_t(pendingFrames_) * size_t(std::max(1, channels)), 0.0f);
        auto make = std::move(make_);
        make_ = nullptr;
        make(values);
    }
    return data;
}

void AudioClip::makeOnFirstUse(int frames, std::function<void(std::vector<float>&)> make) {
    data.clear();
    data.shrink_to_fit();
    pendingFrames_ = std::max(0, frames);
    make_ = std::move(make);
}

std::shared_ptr<AudioClip> loadAudioFile(const std::filesystem::path& file, std::string& error) {
    std::string why;
    auto handle = openRegularFile(file, why);
    if (!handle) {
        error = fileProblem(displayPath(file), "", why);
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open_fd(handle->release(), SFM_READ, &info, SF_TRUE);
    if (!sf) {
        error = fileProblem(displayPath(file), "", cat("cannot be decoded (", sf_strerror(nullptr), ")"));
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(sf);
        error = fileProblem(displayPath(file), "", "has no usable audio format");
        return nullptr;
    }
    // Keep memory bounded: ten minutes of sound is far beyond any effect.
    if (info.frames > sf_count_t(info.samplerate) * 600) {
        sf_close(sf);
        error = fileProblem(displayPath(file), "", "is longer than ten minutes");
        return nullptr;
    }
    auto clip = AudioClip::create(file.stem().string(), int(info.frames), info.channels, info.samplerate);
    sf_count_t read = sf_readf_float(sf, clip->data.data(), info.frames);
    sf_close(sf);
    if (read < info.frames) clip->data.resize(size_t(read) * size_t(clip->channels));
    for (float& v : clip->data)
        v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    return clip;
}

bool writeWavFile(const AudioClip& clip, const std::filesystem::path& file, std::string& error) {
    SF_INFO info{};
    info.channels = clip.channels;
    info.samplerate = clip.frequency;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        error = cat(displayPath(file), ": cannot be written (", sf_strerror(nullptr), ")");
        return false;
    }
    sf_count_t frames = clip.samples();
    sf_count_t written = sf_writef_float(sf, clip.sound().data(), frames);
    sf_close(sf);
    if (written != frames) {
        error = cat(displayPath(file), ": was written incompletely");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> loadAudioClipAsset(const std::string& relativePath, std::string& error) {
    auto file = resolveAssetPath(relativePath, error);
    if (!file) return nullptr;
    std::string ext = file->extension().string();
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
    clip->name = file->stem().string();
    clip->path = relativePath;
    return clip;
}

PEEL_REFLECT(AudioClip, "AudioClip") {
    type.property("length", &AudioClip::length)
        .property("samples", &AudioClip::samples)
        .property("frequency", [](const AudioClip& c) { return c.frequency; })
        .property("channels", [](const AudioClip& c) { return c.channels; })
        .property("name", [](const AudioClip& c) { return c.name; });
}

static const AssetLoaderRegistration
    audioClipLoader("AudioClip", [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        return loadAudioClipAsset(path, error);
    });

} // namespace peel
