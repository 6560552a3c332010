#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace peel {

// Sound data in memory: interleaved float frames in [-1, 1]. Loaded from
// WAV, OGG or FLAC files, or synthesized from a sound recipe.
class AudioClip : public Asset {
public:
    int channels = 1;
    int frequency = 44100;   // frames per second
    std::vector<float> data; // frames * channels values

    // Number of frames.
    int samples() const { return channels > 0 ? int(data.size() / size_t(channels)) : 0; }
    // Seconds.
    float length() const { return frequency > 0 ? float(samples()) / float(frequency) : 0; }

    static std::shared_ptr<AudioClip> create(std::string name, int frames, int channels, int frequency);
};

// Decodes a sound file through libsndfile; null with `error` naming the file.
// The browser build has no decoder and says so in `error`: its sounds are
// sound recipes, synthesized as on the desktop.
std::shared_ptr<AudioClip> loadAudioFile(const std::filesystem::path& file, std::string& error);
// Writes a 16-bit PCM WAV file; false with `error` (always in the browser build).
bool writeWavFile(const AudioClip& clip, const std::filesystem::path& file, std::string& error);

// Loads a clip for the asset loader: .wav, .ogg, .flac through libsndfile,
// .json as a sound recipe. `relativePath` is relative to assets/.
std::shared_ptr<AudioClip> loadAudioClipAsset(const std::string& relativePath, std::string& error);

} // namespace peel
