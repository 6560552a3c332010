#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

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
    for (size_t i = 0; i < clip->data.size(); ++i)
        clip->data[i] = 0.3f * std::sin(float(i) * 0.06f);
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

// What really reaches the device: OpenAL's wave driver writes the mix to a
// file. The driver is chosen when OpenAL starts, so the playing runs in a
// child process of this test program with its own configuration.
namespace {
std::string wavePath() {
    const char* p = std::getenv("PEEL_WAVE_CHILD");
    return p ? p : "";
}
} // namespace

TEST(OpenAlWaveChild, PlaysAToneIntoTheWaveDriver) {
    if (wavePath().empty()) GTEST_SKIP() << "run by OpenAlBackend.WhatIsPlayedIsHeard";
    std::string error;
    auto backend = makeOpenAlBackend(error);
    ASSERT_TRUE(backend) << error;
    {
        test::Harness h;
        h.engine().addStage(std::make_unique<AudioSystem>(std::move(backend)));
        auto clip = AudioClip::create("tone", 44100 * 2, 1, 44100);
        for (size_t i = 0; i < clip->data.size(); ++i)
            clip->data[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * float(i) / 44100);
        auto& s = h.scene().createObject("Speaker").addComponent<AudioSource>();
        s.clip = clip;
        s.pitch = std::getenv("PEEL_WAVE_PITCH") ? std::strtof(std::getenv("PEEL_WAVE_PITCH"), nullptr) : 1;
        s.play();
        for (int i = 0; i < 30; ++i) {
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } // the device closes and finishes the file
}

TEST(OpenAlBackend, WhatIsPlayedIsHeard) {
    namespace fs = std::filesystem;
    peel::test::ScratchFolder scratch;
    fs::path dir = scratch.path();
    for (float pitch : {1.0f, 2.0f}) {
        fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
        fs::remove(wav);
        std::ofstream(conf)
            << "[general]\ndrivers = wave\nchannels = mono\nfrequency = 44100\n[wave]\nfile = "
            << wav.string() << "\n";
        std::string command = "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + conf.string() +
                              " PEEL_WAVE_CHILD=" + wav.string() +
                              " PEEL_WAVE_PITCH=" + std::to_string(pitch) +
                              " /proc/self/exe --gtest_filter=OpenAlWaveChild.* > /dev/null 2>&1";
        // /proc/self/exe of the shell is the shell: name this program instead.
        std::string self = fs::read_symlink("/proc/self/exe").string();
        command.replace(command.find("/proc/self/exe"), 14, self);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        auto heard = loadAudioFile(wav, error);
        if (!heard || heard->samples() < 4410) GTEST_SKIP() << "the wave driver wrote nothing: " << error;
        // Skip the first tenth of a second (the device starting), then measure
        // in blocks of a hundredth of a second. A child starved of the processor
        // on a busy machine leaves stretches of silence; the tone's pitch
        // and its loudness are measured over the blocks that sound.
        const size_t step = size_t(heard->channels), block = 441;
        size_t from = 4410 * step, to = heard->data.size();
        double sq = 0;
        int crossings = 0;
        size_t voiced = 0;
        for (size_t b = from; b + block * step <= to; b += block * step) {
            double blockSq = 0;
            int blockCrossings = 0;
            for (size_t i = b; i < b + block * step; i += step) {
                blockSq += double(heard->data[i]) * heard->data[i];
                if (i > b) blockCrossings += (heard->data[i - step] < 0) != (heard->data[i] < 0);
            }
            if (std::sqrt(blockSq / double(block)) < 0.01) continue;
            sq += blockSq;
            crossings += blockCrossings;
            voiced += block - 1;
        }
        ASSERT_GT(voiced, size_t(4410)) << "pitch " << pitch << ": under a tenth of a second sounded";
        double rms = std::sqrt(sq / double(voiced));
        double hz = crossings / 2.0 / (double(voiced) / heard->frequency);
        EXPECT_GT(rms, 0.05) << "pitch " << pitch;
        EXPECT_NEAR(hz, 440 * pitch, 440 * pitch * 0.1) << "pitch " << pitch;
    }
}

} // namespace
} // namespace peel
