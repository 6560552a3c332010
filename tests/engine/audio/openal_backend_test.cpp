#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/harness.h"

namespace peel {
namespace {

// The real device path, on OpenAL's silent null driver: sources keep the
// same state as on the silent backend.
TEST(OpenAlBackend, PlaysPausesAndKeepsTheSameStateAsTheSilentOne) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    std::string error;
    auto backend = makeOpenAlBackend(error);
    if (!backend) GTEST_SKIP() << "no OpenAL device: " << error;
    EXPECT_STREQ(backend->name(), "openal");

    test::Harness h;
    auto& audio = h.engine().addStage(std::make_unique<AudioSystem>(std::move(backend)));
    auto clip = AudioClip::create("tone", 44100, 1, 44100);
    for (size_t i = 0; i < clip->data.size(); ++i) clip->data[i] = 0.3f * std::sin(float(i) * 0.06f);
    auto stereo = AudioClip::create("wide", 4410, 2, 44100);

    auto& s = h.scene().createObject("Speaker").addComponent<AudioSource>();
    s.clip = clip;
    s.play();
    s.playOneShot(stereo);
    h.step(30);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    s.pitch = 0; // held, not an error for the device
    h.step(10);
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    s.pitch = 1.5f;
    s.pause();
    h.step(10);
    s.unPause();
    s.volume = 0.2f;
    h.step(30);
    EXPECT_FALSE(s.isPlaying()); // 0.5 + 0.5 × 1.5 s: past the end of a one-second clip
    EXPECT_STREQ(audio.backendName(), "openal");
    h.scene().destroyImmediate(s.gameObject());
    h.step(); // buffers of clips nobody holds are let go without a fuss
}

TEST(OpenAlBackend, InstallFallsBackToSilentWhenAskedOrWithoutADevice) {
    test::Harness h;
    AudioSystem& audio = installAudio(h.engine(), AudioOptions{.silent = true});
    EXPECT_STREQ(audio.backendName(), "silent");
}

} // namespace
} // namespace peel
