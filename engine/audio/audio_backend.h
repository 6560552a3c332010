#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace peel {

class AudioClip;

// Where sound goes: a device, or nowhere. The audio system keeps every
// source's state itself (playing, paused, position) and tells the backend
// what to play through voices, one per sound being heard.
class AudioBackend {
public:
    using Voice = uint32_t; // 0: none
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // A new voice, 0 when the device has no more.
    virtual Voice createVoice() = 0;
    virtual void destroyVoice(Voice voice) = 0;
    // Plays clip from offsetSeconds; a voice plays one clip at a time.
    virtual void play(Voice voice, const std::shared_ptr<AudioClip>& clip, float offsetSeconds,
                      bool loop) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setLoop(Voice voice, bool loop) = 0;
    virtual void setGain(Voice voice, float gain) = 0;
    // A pitch of 0 holds the voice where it is.
    virtual void setPitch(Voice voice, float pitch) = 0;
    // Called once per frame after all voices were updated.
    virtual void endUpdate() {}
};

// No device: voices exist only as numbers. The audio system tracks play,
// pause and position all the same.
class SilentAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    Voice createVoice() override {
        ++live_;
        return ++next_;
    }
    void destroyVoice(Voice) override { --live_; }
    void play(Voice, const std::shared_ptr<AudioClip>&, float, bool) override { ++plays_; }
    void pause(Voice) override {}
    void resume(Voice) override {}
    void stop(Voice) override {}
    void setLoop(Voice, bool) override {}
    void setGain(Voice, float) override {}
    void setPitch(Voice, float) override {}

    int liveVoices() const { return live_; }
    int plays() const { return plays_; }

private:
    Voice next_ = 0;
    int live_ = 0;
    int plays_ = 0;
};

// OpenAL output on the default device (ALSOFT_DRIVERS=null gives a real but
// silent one). Null with `error` when no device can be opened.
std::unique_ptr<AudioBackend> makeOpenAlBackend(std::string& error);

} // namespace peel
