#include "engine/audio/audio_clip.h"

#include "engine/core/log.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"

// The browser build carries no sound-file codec: its sounds are recipes,
// synthesized at load as on the desktop. A scene that names a sound file
// gets an error saying so, where the desktop would have decoded it.
namespace peel {

std::shared_ptr<AudioClip> loadAudioFile(const std::filesystem::path& file, std::string& error) {
    error = fileProblem(displayPath(file), "",
                        "sound files cannot be decoded in the browser build (use a .json sound recipe)");
    return nullptr;
}

bool writeWavFile(const AudioClip&, const std::filesystem::path& file, std::string& error) {
    error = cat(displayPath(file), ": sound files cannot be written in the browser build");
    return false;
}

} // namespace peel
