/*
 * Decodes sound files into float clips and writes clips as 16-bit WAV, both through libsndfile.
 * loadAudioFile checks the format and length before it creates the clip, then cleans the decoded
 * values. Both functions report failure through `error` and their return value.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>

#include "engine/core/log.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"

// Sound files on the desktop, through libsndfile.
namespace peel {

std::shared_ptr<AudioClip> loadAudioFile(const std::filesystem::path& file, std::string& error) {
    std::string why;
    auto handle = openRegularFile(file, why);
    if (!handle) {
        error = fileProblem(displayPath(file), "", why);
        return nullptr;
    }
    SF_INFO info{};
    // release() gives up the descriptor and SF_TRUE makes sf_close close it, so the exits below
    // need only sf_close.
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
    // A file can hold fewer frames than its header promises. The rest is cut off rather than left
    // in the clip: 1000 stereo frames read leave 2000 values.
    if (read < info.frames) clip->data.resize(size_t(read) * size_t(clip->channels));
    // Float files can carry NaN, which std::clamp would not remove, so non-finite values become
    // silence.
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
    // Counts frames, not single values, so the result compares directly with samples(). sound()
    // also makes the samples of a recipe clip not yet played.
    sf_count_t written = sf_writef_float(sf, clip.sound().data(), frames);
    sf_close(sf);
    if (written != frames) {
        error = cat(displayPath(file), ": was written incompletely");
        return false;
    }
    return true;
}

} // namespace peel
