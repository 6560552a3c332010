#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/stage.h"

namespace peel {

class AudioSource;
class Engine;

// The audio stage: owns the backend and moves every audio source on once
// per frame (after the updates), by the frame's real length.
class AudioSystem : public Stage {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    AudioBackend& backend() { return *backend_; }
    const char* backendName() const { return backend_->name(); }
    // The listener's volume over everything.
    float masterVolume = 1;

    const std::vector<AudioSource*>& sources() const { return sources_; }

    void update(Engine& engine) override;

private:
    friend class AudioSource;
    void add(AudioSource& source);
    void remove(AudioSource& source);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
};

struct AudioOptions {
    bool silent = false; // no device: sources keep their state all the same
};

// Adds the audio stage: OpenAL unless silent is asked for or no device
// opens (then silent, with an info line).
AudioSystem& installAudio(Engine& engine, const AudioOptions& options = {});

} // namespace peel
