/*
 * Drives audio sources through the silent backend and checks their state (playing, paused, clip
 * time, one-shot count) instead of any sound. The fixture owns a harness with an audio stage, and
 * each test makes a source, gives it orders, steps whole frames and reads the state back. Time
 * moves only with the stepped frames, so results follow from frame counts divided by 60. The last
 * test builds its own harness, because it needs a source that exists before the audio stage does.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/value_traits.h"
#include "support/harness.h"

namespace peel {
namespace {

// Builds a mono clip whose samples alternate between -0.5 and 0.5. At the default rate one sample
// lasts a millisecond, so clipOf(0.25f) holds 250 samples.
std::shared_ptr<AudioClip> clipOf(float seconds, int rate = 1000) {
    auto c = AudioClip::create("test", int(seconds * float(rate)), 1, rate);
    for (size_t i = 0; i < c->data.size(); ++i)
        c->data[i] = (i % 2) ? 0.5f : -0.5f;
    return c;
}

// A silent audio stage at 60 frames per second; 30 frames are half a second.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : audio(installAudio(h.engine(), AudioOptions{.silent = true})) {}
    // The clip is assigned only after the component is added to an active object, so a new source
    // starts out silent and each test decides when it plays. Passing nullptr gives a source with
    // no clip.
    AudioSource& makeSource(std::shared_ptr<AudioClip> clip = clipOf(1.0f)) {
        auto& s = h.scene().createObject("Speaker").addComponent<AudioSource>();
        s.clip = std::move(clip);
        return s;
    }
    // Must stay declared before the audio reference: members are initialised in declaration order,
    // and the constructor calls h.engine() to install the stage.
    test::Harness h;
    AudioSystem& audio;
};

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndNeverOverlapsItself) {
    AudioSource& s = makeSource();
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    h.step(30);
    // The tolerance of 0.02 s is slightly more than one frame (1/60 s, about 0.017), so being a
    // frame early or late still passes.
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
    s.play(); // cut off and started again
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_EQ(s.playCount(), 2);
    h.step(30);
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
}

TEST_F(AudioSourceTest, AClipEndsByItselfUnlessItLoops) {
    AudioSource &once = makeSource(), &looped = makeSource();
    looped.loop = true;
    once.play();
    looped.play();
    // 59 frames are about 0.983 s, just short of the one-second clip; two more make about 1.017 s,
    // just past its end.
    h.step(59);
    EXPECT_TRUE(once.isPlaying());
    h.step(2);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0f);
    EXPECT_TRUE(looped.isPlaying());
    // 90 frames in all are 1.5 s, so the looping source has wrapped once and stands at 0.5 s.
    h.step(29);
    EXPECT_NEAR(looped.time(), 0.5f, 0.02f);
}

TEST_F(AudioSourceTest, ASilentRunPlaysAClipMadeOnFirstUseForItsLengthWithoutMakingIt) {
    auto clip = AudioClip::create("later", 0, 1, 1000);
    int made = 0;
    // The clip is created with no samples and only promised 1000 of them. At 1000 per second that
    // count alone gives a length of 1 s, which lets the silent run time the clip without calling
    // this function.
    clip->makeOnFirstUse(1000, [&made](std::vector<float>& out) {
        ++made;
        out.assign(out.size(), 0.25f);
    });
    AudioSource& s = makeSource(clip);
    EXPECT_EQ(s.clip->length(), 1.0f);
    s.play();
    s.playOneShot(clip);
    h.step(59);
    EXPECT_TRUE(s.isPlaying());
    h.step(2);
    EXPECT_FALSE(s.isPlaying()); // it ended when a made clip of that length would
    EXPECT_EQ(made, 0);
    // The first call to sound() runs the maker and the second reuses its result, so the count ends
    // at one.
    EXPECT_EQ(clip->sound().size(), 1000u);
    EXPECT_EQ(clip->sound()[999], 0.25f);
    EXPECT_EQ(made, 1);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    AudioSource& s = makeSource();
    s.loop = true;
    s.play();
    h.step(15);
    float at = s.time();
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    h.step(60);
    // Exact equality is meant here: a paused source must not drift at all, even over 60 frames.
    EXPECT_EQ(s.time(), at);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    h.step(15);
    EXPECT_NEAR(s.time(), at + 0.25f, 0.02f);
    // Play after a pause starts over, unpaused.
    s.pause();
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, PausingASilentSourceChangesNothing) {
    AudioSource& s = makeSource();
    s.pause();
    h.step(10);
    EXPECT_FALSE(s.isPlaying());
    s.unPause();
    EXPECT_FALSE(s.isPlaying()); // nothing was playing, nothing starts
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapEndOnTheirOwnAndSurviveARestart) {
    AudioSource& s = makeSource();
    auto shortClip = clipOf(0.25f);
    s.playOneShot(shortClip);
    h.step(6);
    // The second one-shot starts at frame 6. Each lasts 15 frames, so the first ends by frame 15
    // and the second by frame 21; the checks fall at frames 16 and 22.
    s.playOneShot(shortClip, 0.5f);
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    EXPECT_TRUE(s.isPlaying()); // one-shots alone count as playing
    s.play();
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    h.step(10); // the first has run its 0.25 s
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    h.step(6);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying()); // the clip goes on

    s.playOneShot(shortClip);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    // A full second is four times the one-shot's length, so it would be long gone if the pause
    // held only the main clip.
    h.step(60);
    EXPECT_EQ(s.oneShotsPlaying(), 1); // held by the pause
    s.stop();
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_FALSE(s.isPlaying());
    auto* silent = dynamic_cast<SilentAudioBackend*>(&audio.backend());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->liveVoices(), 1); // one-shot voices are given back; the clip keeps its own
}

TEST_F(AudioSourceTest, PitchSetsTheSpeedInRealTimeWhateverTheTimeScale) {
    // Expected time is 0.5 s multiplied by pitch, with the time scale left out: pitch 0.5 at time
    // scale 0.5 gives 0.25, not 0.125. The two-second clip keeps the pitch 2 case, which reaches
    // 1.0 s, from ending before the check.
    struct Case {
        float pitch, timeScale, expected;
    } cases[] = {{1, 1, 0.5f}, {0.5f, 1, 0.25f}, {2, 1, 1.0f}, {0, 1, 0}, {1, 0, 0.5f}, {0.5f, 0.5f, 0.25f}};
    for (auto& c : cases) {
        AudioSource& s = makeSource(clipOf(2.0f));
        h.time().timeScale = c.timeScale;
        s.pitch = c.pitch;
        s.play();
        h.step(30);
        EXPECT_NEAR(s.time(), c.expected, 0.02f) << "pitch " << c.pitch << " time scale " << c.timeScale;
        EXPECT_TRUE(s.isPlaying());
        // Removes this case's source so that the next one runs alone in the scene.
        h.scene().destroyImmediate(s.gameObject());
    }
}

TEST_F(AudioSourceTest, DisabledSourcesDoNotPlayAndDisablingStops) {
    AudioSource& s = makeSource();
    s.play();
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "disabled audio source"));
    // Now the object is inactive while the component gets enabled again, which shows that both
    // must be on before play() has an effect.
    s.gameObject().setActive(false);
    s.setEnabled(true);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    // Play on awake: becoming active plays the clip.
    s.gameObject().setActive(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, NoClipPlaysNothingAndChangingTheClipEndsTheSound) {
    AudioSource& s = makeSource(nullptr);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    s.clip = clipOf(1.0f);
    s.play();
    h.step(5);
    // The new clip has the same length and samples as the old one, so the sound must end because
    // the clip object differs, not its content. The result is read after one step.
    s.clip = clipOf(1.0f);
    h.step();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, MixerGroupsScaleTheVolumeThroughTheirParents) {
    auto master = std::make_shared<AudioMixerGroup>();
    master->volume = 0.5f;
    auto sfx = std::make_shared<AudioMixerGroup>();
    sfx->volume = 0.8f;
    sfx->parent = master;
    AudioSource& s = makeSource();
    s.volume = 0.5f;
    s.outputAudioMixerGroup = sfx;
    // The source's volume is multiplied by each group up the chain: 0.5 × 0.8 × 0.5 = 0.2. A mute
    // anywhere on that path gives exactly zero.
    EXPECT_NEAR(s.effectiveVolume(), 0.2f, 1e-6f);
    master->mute = true;
    EXPECT_EQ(s.effectiveVolume(), 0.0f);
    master->mute = false;
    s.mute = true;
    EXPECT_EQ(s.effectiveVolume(), 0.0f);
}

TEST_F(AudioSourceTest, RegisteredUnderItsNamesAndPlayableByName) {
    const TypeInfo* info = TypeRegistry::find("AudioSource");
    ASSERT_NE(info, nullptr);
    for (const char* f : {"clip", "volume", "pitch", "loop", "playOnAwake", "mute", "outputAudioMixerGroup"})
        EXPECT_NE(info->findPublicField(f), nullptr) << f;
    for (const char* op : {"Play", "Pause", "UnPause", "Stop", "PlayOneShot"})
        EXPECT_NE(info->findOperation(op), nullptr) << op;
    AudioSource& s = makeSource();
    // Calls play through the reflected operation with an empty argument list, then reads isPlaying
    // both directly and as a reflected property; the two must agree.
    ASSERT_TRUE(info->findOperation("Play")->call(&s, {}));
    EXPECT_TRUE(s.isPlaying());
    Value playing;
    ASSERT_TRUE(info->findProperty("isPlaying"));
    playing = info->findProperty("isPlaying")->get(selfPointer<AudioSource>(&s));
    EXPECT_EQ(playing, Value(true));
}

TEST_F(AudioSourceTest, SourcesMadeBeforeTheAudioStageStillKeepTime) {
    test::Harness bare;
    auto& s = bare.scene().createObject("Early").addComponent<AudioSource>();
    s.clip = clipOf(1.0f);
    // The stage arrives after the source was created, so a source can't rely on finding the audio
    // system at creation time.
    installAudio(bare.engine(), AudioOptions{.silent = true});
    s.play();
    bare.step(30);
    EXPECT_NEAR(s.time(), 0.5f, 0.02f);
}

} // namespace
} // namespace peel
