/*
 * Keeps a list of the sources that have joined and advances each one once per frame. The sources
 * are not owned: they add themselves on awake and remove themselves when detached. The backend is
 * never null, as a silent one stands in.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace peel {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
}

// Sources may outlive the system; with system_ cleared, their detach() returns early instead of
// reaching into a destroyed object.
AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_)
        s->system_ = nullptr;
}

void AudioSystem::add(AudioSource& source) {
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::update(Engine& engine) {
    const Time& t = engine.time();
    // A source may end or be destroyed by nothing here, so a plain loop is safe.
    for (AudioSource* s : sources_)
        s->advance(t.unscaledDeltaTime, t.frameCount);
    // Comes last, once every voice has this frame's gain and pitch.
    backend_->endUpdate();
}

// A failed device is no error for the caller: the reason is logged and a silent backend takes
// over.
AudioSystem& installAudio(Engine& engine, const AudioOptions& options) {
    std::unique_ptr<AudioBackend> backend;
    if (!options.silent) {
        std::string error;
        backend = makeOpenAlBackend(error);
        if (!backend) logInfo(cat("Audio: ", error, "; playing silently"));
    }
    if (!backend)
        backend = std::make_unique<SilentAudioBackend>();
    else
        logInfo(cat("Audio: ", backend->name()));
    return engine.addStage(std::make_unique<AudioSystem>(std::move(backend)));
}

} // namespace peel
