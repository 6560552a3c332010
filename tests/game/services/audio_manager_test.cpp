/*
 * Tests a manager that plays catalogue entries by name, each through an audio source of its own.
 * The fixture installs audio and makes managers with their catalogue filled in; the tests then
 * call Play, Pause or HitMethod and read play counts, times, volumes and pitches back from the
 * sources. The manager is reached through a shared static instance: the first one to wake takes it
 * and outlives scene loads, while a later one is removed with its object. That shared state is why
 * a test making several managers in turn has to destroy each before the next.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/services/audio_manager.h"
#include "service_fixtures.h"
#include "support/harness.h"

namespace peel {
namespace {

// The clip length decides how long a play lasts, so tests that step frames and expect the sound to
// be still running pass more than the default second.
Sound entry(const std::string& name, float seconds = 1.0f) {
    Sound s;
    s.name = name;
    s.clip = test::silentClip(name, seconds);
    return s;
}

class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() { installAudio(h.engine(), AudioOptions{true}); }

    // A manager on its own root object; it wakes once its catalogue is in place.
    AudioManager& makeManager(const std::string& objectName, std::vector<Sound> sounds) {
        // The scope closes as the function returns, after the sounds are moved in. The sources are
        // made from that list on waking, so callers can use them without stepping a frame.
        Scene::ConstructionScope scope(h.scene());
        auto& go = h.scene().createObject(objectName);
        auto& manager = go.addComponent<AudioManager>();
        manager.sounds = std::move(sounds);
        return manager;
    }

    test::Harness h;
};

TEST_F(AudioManagerTest, EachEntryGetsItsOwnSourceOnTheManagersObject) {
    Sound looped = entry("cut");
    looped.loop = true;
    AudioManager& m = makeManager("Audio", {looped, entry("coin")});
    EXPECT_EQ(AudioManager::instance.get(), &m);
    EXPECT_TRUE(m.gameObject().persistent());
    auto sources = m.gameObject().getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // Sources come in catalogue order, which lets the checks below pair them by index.
    EXPECT_EQ(m.sounds[0].source.get(), sources[0]);
    EXPECT_EQ(m.sounds[1].source.get(), sources[1]);
    EXPECT_EQ(sources[0]->clip, m.sounds[0].clip);
    EXPECT_TRUE(sources[0]->loop);
    EXPECT_FALSE(sources[1]->loop);
    h.step(3);
    // Nothing sounds until it is asked for.
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_FALSE(sources[1]->isPlaying());
}

TEST_F(AudioManagerTest, TheFirstEntryOfANameIsTheOnePlayed) {
    AudioManager& m = makeManager("Audio", {entry("coin"), entry("Coin"), entry("coin")});
    for (int i = 0; i < 3; ++i)
        m.Play("coin");
    EXPECT_EQ(m.sounds[0].source->playCount(), 3);
    EXPECT_EQ(m.sounds[1].source->playCount(), 0); // names compare case-sensitively
    EXPECT_EQ(m.sounds[2].source->playCount(), 0);
}

TEST_F(AudioManagerTest, VolumeAndPitchVaryWithinHalfTheVariance) {
    struct Case {
        float volume, volumeVariance, pitch, pitchVariance;
    };
    // The variance is a fraction of the base value, half to each side: 0.75 with 0.1 gives 0.7125
    // to 0.7875. The last case reaches from 0.75 to 1.25, so a volume above 1 has to come through
    // uncut.
    for (Case c : {Case{0.6f, 0, 1.3f, 0}, Case{0.75f, 0.1f, 1.0f, 0.1f}, Case{1.0f, 0.5f, 0.8f, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << "variance " << c.volumeVariance << " / " << c.pitchVariance);
        Sound s = entry("boost");
        s.volume = c.volume;
        s.volumeVariance = c.volumeVariance;
        s.pitch = c.pitch;
        s.pitchVariance = c.pitchVariance;
        AudioManager& m = makeManager("Audio", {s});
        AudioSource& source = *m.sounds[0].source;
        // These start outside every range tested, so the first play replaces all four.
        float vMin = 10, vMax = -10, pMin = 10, pMax = -10;
        for (int i = 0; i < 400; ++i) {
            m.Play("boost");
            vMin = std::min(vMin, source.volume);
            vMax = std::max(vMax, source.volume);
            pMin = std::min(pMin, source.pitch);
            pMax = std::max(pMax, source.pitch);
        }
        if (c.volumeVariance == 0) {
            // Without variance the value must arrive unchanged to the bit, hence no tolerance
            // here.
            EXPECT_EQ(vMin, c.volume);
            EXPECT_EQ(vMax, c.volume);
        } else {
            EXPECT_GE(vMin, c.volume * (1 - c.volumeVariance / 2) - 1e-6f);
            EXPECT_LE(vMax, c.volume * (1 + c.volumeVariance / 2) + 1e-6f);
            // It does spread over most of that range.
            EXPECT_GT(vMax - vMin, c.volume * c.volumeVariance * 0.8f);
        }
        if (c.pitchVariance == 0) {
            EXPECT_EQ(pMin, c.pitch);
            EXPECT_EQ(pMax, c.pitch);
        } else {
            EXPECT_GE(pMin, c.pitch * (1 - c.pitchVariance / 2) - 1e-6f);
            EXPECT_LE(pMax, c.pitch * (1 + c.pitchVariance / 2) + 1e-6f);
            EXPECT_GT(pMax - pMin, c.pitch * c.pitchVariance * 0.8f);
        }
        // The instance has to be free before the next case; otherwise its manager would count as a
        // later copy and remove itself.
        h.scene().destroyImmediate(m.gameObject());
    }
}

TEST_F(AudioManagerTest, PlayingASoundAgainRestartsItFromTheBeginning) {
    AudioManager& m = makeManager("Audio", {entry("cut", 2.0f)});
    AudioSource& source = *m.sounds[0].source;
    m.Play("cut");
    h.step(30);
    ASSERT_TRUE(source.isPlaying());
    EXPECT_GT(source.time(), 0.4f);
    m.Play("cut");
    EXPECT_TRUE(source.isPlaying());
    // No frame has run since the second Play, so the position is exactly zero.
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_EQ(source.playCount(), 2);
    EXPECT_EQ(source.oneShotsPlaying(), 0); // the earlier play was cut off, not layered
}

TEST_F(AudioManagerTest, PauseHoldsAPlayingSoundAndLeavesASilentOneSilent) {
    AudioManager& m = makeManager("Audio", {entry("cut", 2.0f), entry("jump")});
    AudioSource& cut = *m.sounds[0].source;
    AudioSource& jump = *m.sounds[1].source;
    m.Play("cut");
    h.step(10);
    m.Pause("cut");
    float held = cut.time();
    h.step(10);
    EXPECT_FALSE(cut.isPlaying());
    EXPECT_EQ(cut.time(), held);

    // This entry was never played. Pausing it must neither start it nor count as a play.
    m.Pause("jump");
    h.step(5);
    EXPECT_FALSE(jump.isPlaying());
    EXPECT_EQ(jump.playCount(), 0);
    // A later play still starts it from the top.
    m.Play("jump");
    EXPECT_TRUE(jump.isPlaying());
    EXPECT_EQ(jump.time(), 0.0f);
}

TEST_F(AudioManagerTest, HitMethodPlaysTheSixHitsInRotation) {
    std::vector<Sound> hits;
    for (int i = 0; i < 6; ++i)
        hits.push_back(entry("hit" + std::to_string(i)));
    AudioManager& m = makeManager("Audio", hits);
    std::vector<int> played;
    for (int call = 0; call < 7; ++call) {
        // No frames pass between calls, so earlier hits are still playing; a change in play count
        // is what singles out the new one.
        std::vector<int> before;
        for (auto& s : m.sounds)
            before.push_back(s.source->playCount());
        m.HitMethod();
        for (int i = 0; i < 6; ++i)
            if (m.sounds[i].source->playCount() != before[i]) played.push_back(i);
    }
    // The seventh call shows the wrap: after hit5 the rotation returns to hit0, and the number
    // kept is the next one to play, 1.
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(m.hitNumber(), 1);
}

TEST_F(AudioManagerTest, ANameNotInTheCatalogueWarnsAndChangesNothing) {
    AudioManager& m = makeManager("Audio", {entry("coin")});
    // The trailing space belongs to the name and is not trimmed, which is why the expected message
    // has two spaces before "not".
    m.Play("Coin ");
    m.Pause("win");
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "Sound: Coin  not found!"));
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "Sound: win not found!"));
    EXPECT_EQ(h.log().count(LogLevel::Warning), 2);
    EXPECT_EQ(m.sounds[0].source->playCount(), 0);
    // The caller goes on; so does the manager.
    m.Play("coin");
    EXPECT_TRUE(m.sounds[0].source->isPlaying());
}

TEST_F(AudioManagerTest, ALaterManagerRemovesItsObjectAndTheFirstKeepsPlaying) {
    AudioManager& first = makeManager("Audio", {entry("cut", 3.0f)});
    first.Play("cut");
    h.step();
    // The next level brings its own copy with another catalogue.
    AudioManager& second = makeManager("Audio (level 2)", {entry("cut"), entry("other")});
    EXPECT_EQ(AudioManager::instance.get(), &first);
    // The copy's object is still there until the frame ends, so it can be read here but not after
    // the step.
    EXPECT_FALSE(second.gameObject().persistent());
    h.step(); // destroyed at the end of the frame
    EXPECT_EQ(h.scene().find("Audio (level 2)"), nullptr);

    h.scene().destroyNonPersistent(); // a scene load
    ASSERT_NE(h.scene().find("Audio"), nullptr);
    EXPECT_EQ(AudioManager::instance.get(), &first);
    EXPECT_TRUE(first.sounds[0].source->isPlaying());
    // The copy's catalogue was not merged into the first, so its extra entry stays unknown.
    AudioManager::instance->Play("other");
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "Sound: other not found!"));
}

} // namespace
} // namespace peel
