#pragma once
#include <filesystem>
#include <functional>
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
    int frequency = 44100; // frames per second
    // frames * channels values. A clip made on first use holds nothing here
    // until sound() makes it: read it through sound().
    std::vector<float> data;

    // Number of frames (known before a clip made on first use is made).
    int samples() const;
    // Seconds.
    float length() const { return frequency > 0 ? float(samples()) / float(frequency) : 0; }

    // The values, made first when the clip is made on first use.
    const std::vector<float>& sound() const;
    // The clip will hold `frames` frames, filled by `make` (given them zeroed)
    // the first time anything asks for its sound; until then it holds none.
    void makeOnFirstUse(int frames, std::function<void(std::vector<float>&)> make);
    // Whether the values are there (always, unless made on first use and not asked for yet).
    bool made() const { return !make_; }

    static std::shared_ptr<AudioClip> create(std::string name, int frames, int channels, int frequency);

private:
    mutable std::function<void(std::vector<float>&)> make_;
    int pendingFrames_ = 0;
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
