/*
 * Plays audio clips through OpenAL, with one source per voice and one 16-bit buffer per clip,
 * shared by the voices that play it. makeOpenAlBackend opens the device and context and hands both
 * to the backend, which closes them when it is destroyed. play converts a clip to a buffer on
 * first use and caches it; endUpdate later drops buffers whose clip is gone. A voice is held
 * paused while its pitch is 0 or below or the caller has paused it, so pause, resume and setPitch
 * share per-voice state.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace peel {
namespace {

class OpenAlBackend : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    // OpenAL refuses to delete a buffer still attached to a source, so the sources go first. Both
    // deletions need the current context, so it is released and destroyed after them, and the
    // device closes last.
    ~OpenAlBackend() override {
        for (auto& [id, v] : voices_) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        for (auto& [clip, b] : buffers_)
            alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }

    Voice createVoice() override {
        ALuint source = 0;
        // Clears any stale error, so the check below reports on alGenSources alone.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        // Ids start at 1, which leaves 0 to mean that no voice was made.
        Voice id = ++next_;
        voices_[id] = {source};
        return id;
    }

    void destroyVoice(Voice voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }

    void play(Voice voice, const std::shared_ptr<AudioClip>& clip, float offset, bool loop) override {
        auto* v = find(voice);
        // With nothing to play, the voice keeps doing what it did before.
        if (!v || !clip || clip->samples() == 0) return;
        ALuint buffer = bufferFor(clip);
        if (!buffer) return;
        // OpenAL rejects a new AL_BUFFER on a playing or paused source, so the stop comes first.
        // The offset set on the stopped source takes effect at the next alSourcePlay.
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, ALint(buffer));
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(v->source, AL_SEC_OFFSET, std::max(0.0f, offset));
        v->userPaused = false;
        applyPitch(*v);
        if (v->pitch > 0)
            alSourcePlay(v->source);
        else {
            // Held at pitch 0: armed at the offset, starts when the pitch rises.
            alSourcePlay(v->source);
            alSourcePause(v->source);
        }
    }

    void pause(Voice voice) override {
        if (auto* v = find(voice)) {
            // A voice held at pitch 0 is paused in OpenAL too, so only this flag tells setPitch
            // not to start it when the pitch rises.
            v->userPaused = true;
            alSourcePause(v->source);
        }
    }
    void resume(Voice voice) override {
        if (auto* v = find(voice)) {
            v->userPaused = false;
            // At pitch 0 only the flag is cleared; setPitch starts the source once the pitch
            // rises.
            if (v->pitch > 0) resumeSource(*v);
        }
    }
    void stop(Voice voice) override {
        if (auto* v = find(voice)) alSourceStop(v->source);
    }
    void setLoop(Voice voice, bool loop) override {
        if (auto* v = find(voice)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void setGain(Voice voice, float gain) override {
        if (auto* v = find(voice); v && v->gain != gain) {
            v->gain = gain;
            alSourcef(v->source, AL_GAIN, std::max(0.0f, gain));
        }
    }
    void setPitch(Voice voice, float pitch) override {
        auto* v = find(voice);
        if (!v || v->pitch == pitch) return;
        // Read before the new pitch overwrites it; applyPitch comes after the store because it
        // takes the pitch from the state.
        bool wasHeld = v->pitch <= 0;
        v->pitch = pitch;
        applyPitch(*v);
        if (pitch <= 0) {
            ALint state = 0;
            alGetSourcei(v->source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcePause(v->source);
        } else if (wasHeld && !v->userPaused) {
            resumeSource(*v);
        }
    }

    void endUpdate() override {
        // Forget buffers of clips nobody holds any more.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // A stopped source keeps its buffer attached, so a finished voice still counts as a
            // user until it plays another clip or is destroyed.
            if (it->second.clip.expired() && !inUse(it->second.buffer)) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct VoiceState {
        ALuint source = 0;
        // Gain and pitch start at OpenAL's own source defaults, so the setters can skip an equal
        // value from the first call on.
        float gain = 1;
        float pitch = 1;
        bool userPaused = false;
    };
    struct Buffer {
        // Weak, so the cache keeps no clip alive, and bufferFor can tell a dead clip's entry from
        // a new clip at the same address.
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };

    VoiceState* find(Voice voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    void applyPitch(VoiceState& v) {
        // OpenAL takes only a positive pitch; 0 is handled by pausing.
        alSourcef(v.source, AL_PITCH, std::clamp(v.pitch, 0.01f, 4.0f));
    }

    void resumeSource(VoiceState& v) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // On a stopped source alSourcePlay would start the sound over, so only a paused one is
        // continued.
        if (state == AL_PAUSED) alSourcePlay(v.source);
    }

    bool inUse(ALuint buffer) const {
        for (auto& [id, v] : voices_) {
            ALint b = 0;
            alGetSourcei(v.source, AL_BUFFER, &b);
            if (ALuint(b) == buffer) return true;
        }
        return false;
    }

    ALuint bufferFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        const std::vector<float>& values = clip->sound();
        std::vector<int16_t> pcm(values.size());
        // Clamping first keeps the cast in range: 0.5 gives 16383.5, stored as 16384, and 1.7 is
        // stored as 32767.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(values[i], -1.0f, 1.0f) * 32767.0f));
        ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        if (clip->channels > 2) {
            // Down-mix anything wider to mono.
            std::vector<int16_t> mono(size_t(clip->samples()));
            // Values are interleaved by frame: with 4 channels, channel 1 of frame 2 is values[9].
            // A frame of 1, 0, 0, 0 averages to 0.25 and is stored as 8192.
            for (size_t f = 0; f < mono.size(); ++f) {
                float sum = 0;
                for (int c = 0; c < clip->channels; ++c)
                    sum += values[f * size_t(clip->channels) + size_t(c)];
                mono[f] =
                    int16_t(std::lround(std::clamp(sum / float(clip->channels), -1.0f, 1.0f) * 32767.0f));
            }
            pcm.swap(mono);
            format = AL_FORMAT_MONO16;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->frequency);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            logWarning(cat("Audio: the clip ", clip->name, " could not be handed to the device"));
            return 0;
        }
        // Stored only on success, so a clip that failed is converted and tried again at its next
        // play.
        buffers_[clip.get()] = {clip, buffer};
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<Voice, VoiceState> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    Voice next_ = 0;
};

} // namespace

std::unique_ptr<AudioBackend> makeOpenAlBackend(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Until the backend is built this function owns both handles, so a failure here must free them
    // itself, context before device.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the audio device gave no context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context);
}

} // namespace peel
