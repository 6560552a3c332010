/*
 * Tests how sounds are synthesized from JSON recipes, decoded from audio files and grouped under
 * mixers. The recipe tests measure the samples instead of comparing them with stored ones: statsOf
 * gives the level and zeroCrossings the pitch. The catalogue tests load the game's own sounds,
 * whose samples are made when they are first asked for. The file tests point the assets root at a
 * scratch folder and put it back afterwards, clearing the asset cache each time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/sound_recipe.h"
#include "engine/core/log.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

struct Stats {
    float peak = 0, rms = 0, mean = 0;
};
// Measures the samples from the first index up to but not including the second, which is cut to
// the size of the data; by default that is all of them.
Stats statsOf(const std::vector<float>& d, size_t from = 0, size_t to = SIZE_MAX) {
    Stats s;
    to = std::min(to, d.size());
    // Summed in double, as adding many thousands of small floats would lose precision.
    double sum = 0, sq = 0;
    for (size_t i = from; i < to; ++i) {
        s.peak = std::max(s.peak, std::fabs(d[i]));
        sum += d[i];
        sq += double(d[i]) * d[i];
    }
    // An empty range is divided by 1 and gives zeros instead of a division by zero.
    size_t n = to > from ? to - from : 1;
    s.mean = float(sum / double(n));
    s.rms = float(std::sqrt(sq / double(n)));
    return s;
}
// Counts the places where neighbouring samples differ in sign, with zero taken as positive. A
// plain tone crosses twice in each cycle, so the count over a known time gives its frequency.
int zeroCrossings(const std::vector<float>& d, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < d.size(); ++i)
        n += (d[i - 1] < 0) != (d[i] < 0);
    return n;
}

TEST(SoundRecipe, ToneHasItsFrequencyLengthAndEnvelope) {
    std::string error;
    auto clip = synthesizeSound(R"({"sampleRate": 8000, "waveform": "sine", "frequency": 400,
        "duration": 0.5, "envelope": {"attack": 0.05, "release": 0.1}})",
                                error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frequency, 8000);
    // 8000 samples a second for half a second.
    EXPECT_EQ(clip->samples(), 4000);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-6f);
    // 400 Hz: 800 zero crossings a second, 80 in a tenth of a second.
    EXPECT_NEAR(zeroCrossings(clip->data, 1600, 2400), 80, 2);
    EXPECT_LT(std::fabs(clip->data[0]), 0.05f);       // rises from silence
    EXPECT_LT(statsOf(clip->data, 3990).peak, 0.05f); // and fades out
    // The attack takes the first 400 samples and the release the last 800, so the range from 1000
    // to 3000 is at full level. The same holds for the range in which the crossings are counted.
    EXPECT_NEAR(statsOf(clip->data, 1000, 3000).peak, 1.0f, 0.01f);
}

TEST(SoundRecipe, SlidesLayersAndNoiseAreDeterministic) {
    json recipe = json::parse(R"({"sampleRate": 8000, "seed": 4, "layers": [
        {"waveform": "square", "frequency": 200, "frequencyEnd": 800, "slide": "exponential", "duration": 1},
        {"waveform": "noise", "start": 0.5, "duration": 0.2, "frequency": 2000, "volume": 0.3}]})");
    std::string error;
    // The same text is synthesized twice; the noise must come out the same as well, since its seed
    // is in the recipe.
    auto a = synthesizeSound(recipe.dump(), error), b = synthesizeSound(recipe.dump(), error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->data, b->data);
    // The pitch rises fourfold over the second, and the two ranges lie seven eighths of a second
    // apart, so the ratio should be about 4 to the power 0.875, or 3.4. The noise sounds from
    // sample 4000 to 5600, outside both ranges, and does not disturb the count.
    EXPECT_GT(zeroCrossings(a->data, 7000, 8000), 3 * zeroCrossings(a->data, 0, 1000)); // the pitch rose
    EXPECT_LT(std::fabs(statsOf(a->data).mean), 0.02f); // pulses carry no offset
    // With another seed the samples have to change, which shows that the seed is really used.
    recipe["seed"] = 5;
    auto c = synthesizeSound(recipe.dump(), error);
    EXPECT_NE(a->data, c->data);
}

TEST(SoundRecipe, NoteLinesPlayTheirNotesHoldsAndRests) {
    std::string error;
    // Each of the four marks lasts a quarter of a second, or 2000 samples: A4 starts at 0, the
    // dash holds it from 2000, the dot is silence from 4000, and A5 starts at 6000. The whole line
    // takes 8000 samples and is played twice.
    auto clip = synthesizeSound(R"({"sampleRate": 8000, "waveform": "sine", "step": 0.25,
        "notes": "A4 - . A5", "repeat": 2, "envelope": {"attack": 0, "release": 0}})",
                                error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 16000); // two lines of four steps
    // A4 held for two steps: 440 Hz, 88 crossings in a tenth of a second.
    EXPECT_NEAR(zeroCrossings(clip->data, 200, 1000), 88, 2);
    // Lies in the second step, so the dash must have kept the note sounding.
    EXPECT_NEAR(zeroCrossings(clip->data, 2200, 3000), 88, 2);
    // Stays 100 samples away from the notes on both sides. With a release of 0 nothing of A4 rings
    // on into the rest.
    EXPECT_LT(statsOf(clip->data, 4100, 5900).peak, 1e-6f);     // the rest
    EXPECT_NEAR(zeroCrossings(clip->data, 6200, 7000), 176, 2); // A5
    // The second pass of the line must equal the first, sample for sample.
    EXPECT_EQ(std::vector<float>(clip->data.begin(), clip->data.begin() + 8000),
              std::vector<float>(clip->data.begin() + 8000, clip->data.end()));
}

TEST(SoundRecipe, ALoopLengthWrapsTheTailIntoTheStart) {
    std::string error;
    // The voice lasts 6000 samples but the clip only 4000, so the last 2000 are added to the
    // start. A cycle at 100 Hz is 80 samples and 4000 is 50 whole cycles, so both parts are in
    // step and add up: 0.4 and 0.4 make 0.8. That is twice the level of the second half, well
    // above the factor of 1.5 asked for.
    auto clip = synthesizeSound(R"({"sampleRate": 8000, "length": 0.5, "waveform": "square",
        "frequency": 100, "duration": 0.75, "volume": 0.4, "envelope": {"attack": 0, "release": 0}})",
                                error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 4000);
    // The last quarter second of the voice sounds again over the first one.
    EXPECT_GT(statsOf(clip->data, 0, 2000).rms, 1.5f * statsOf(clip->data, 2000, 4000).rms);
}

TEST(SoundRecipe, BadRecipesNameWhereTheyAreWrong) {
    // Each recipe has one fault, and the text beside it is the part of the message that has to
    // point there. Some faults show only when values are taken together: a start of 25 with a
    // duration of 10 ends at 35 seconds, and three notes of 11 seconds end at 33. Once a recipe
    // has layers, the keys of a voice belong inside them, so a waveform at the top level is
    // unknown.
    struct Case {
        const char* recipe;
        const char* mentions;
    } cases[] = {
        {R"([1, 2])", "/: expected a sound recipe (an object)"},
        {R"({"waveform": "organ"})", "/waveform"},
        {R"({"frequency": "high"})", "/frequency: expected a number"},
        {R"({"duration": -1})", "/duration"},
        {R"({"layers": []})", "/layers"},
        {R"({"layers": [{"waveform": "sine"}, {"envelope": {"sustain": 3}}]})", "/layers/1/envelope/sustain"},
        {R"({"slide": "wobbly"})", "/slide"},
        {R"({"start": 25, "duration": 10})", "ends after"},
        {R"({"notes": 5})", "/notes: expected a string"},
        {R"({"layers": [{"notes": "C4 H4"}]})", "/layers/0/notes: \"H4\" is not a note"},
        {R"({"notes": "C4 E#"})", "\"E#\" is not a note"},
        {R"({"notes": "C4", "step": 0})", "/step"},
        {R"({"notes": "C4 C4 C4", "step": 11})", "/notes: the line ends after"},
        {R"({"length": 0})", "/length"},
        {R"({"frequncy": 300})", "/frequncy: unknown key \"frequncy\" (did you mean \"frequency\"?)"},
        {R"({"layers": [{}], "waveform": "saw"})", "/waveform: unknown key"},
        {R"({"frequency": 300, "frequency": 900})", "/frequency: the key \"frequency\" appears twice"},
        {R"({"envelope": {"atack": 0.1}})", "/envelope/atack: unknown key"},
        {R"({"layers": [1]})", "/layers/0: expected a voice"},
    };
    for (auto& c : cases) {
        std::string error;
        // The recipe is the text in the first argument; the last one is the path that the message
        // has to name.
        EXPECT_FALSE(synthesizeSound(c.recipe, error, "sounds/x.json")) << c.recipe;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.recipe << " gave: " << error;
        EXPECT_NE(error.find("sounds/x.json"), std::string::npos) << error;
    }
}

TEST(SoundCatalogue, EveryGameSoundLoadsAndIsAudible) {
    // Kept by hand: a sound added to the game is tested only once its name is in this list.
    const char* names[] = {"cut",  "jump", "boost", "dead", "lost", "win",  "brick", "stickman",
                           "coin", "hit0", "hit1",  "hit2", "hit3", "hit4", "hit5"};
    for (const char* name : names) {
        std::string error;
        auto asset = loadAsset(TypeRegistry::of<AudioClip>(), std::string("sounds/") + name + ".json", error);
        auto clip = std::dynamic_pointer_cast<AudioClip>(asset);
        ASSERT_TRUE(clip) << name << ": " << error;
        // The clip takes its name from the file, without folder or ending.
        EXPECT_EQ(clip->name, name);
        EXPECT_GE(clip->length(), 0.1f) << name;
        EXPECT_LE(clip->length(), 2.0f) << name;
        // Asks for sound() and not for data, which stays empty in a recipe's clip until the
        // samples have been made.
        Stats s = statsOf(clip->sound());
        EXPECT_GT(s.rms, 0.08f) << name;             // clearly audible
        EXPECT_LT(s.peak, 0.99f) << name;            // never clipped
        EXPECT_LT(std::fabs(s.mean), 0.02f) << name; // no offset
    }
    // The music and the engine's hum are loops of whole beats and whole cycles.
    for (auto [name, seconds] : {std::pair{"music", 8.0f}, std::pair{"engine", 1.0f}}) {
        std::string error;
        auto loop = std::dynamic_pointer_cast<AudioClip>(
            loadAsset(TypeRegistry::of<AudioClip>(), std::string("sounds/") + name + ".json", error));
        ASSERT_TRUE(loop) << name << ": " << error;
        // A loop that is slightly too long or too short would drift from its beat, so the length
        // is held to a tenth of a millisecond.
        EXPECT_NEAR(loop->length(), seconds, 1e-4f) << name;
        Stats s = statsOf(loop->sound());
        EXPECT_GT(s.rms, 0.08f) << name;
        EXPECT_LT(s.peak, 0.99f) << name;
    }
    // The scraping loop starts and ends at full level, so it loops without a gap.
    std::string error;
    auto cut = std::dynamic_pointer_cast<AudioClip>(
        loadAsset(TypeRegistry::of<AudioClip>(), "sounds/cut.json", error));
    ASSERT_TRUE(cut);
    const std::vector<float>& values = cut->sound();
    // The window is a twentieth of a second: 400 samples at a rate of 8000, for example.
    size_t n = values.size(), w = size_t(cut->frequency / 20);
    // A fade at either end would pull the level of that window below half of the whole clip's.
    EXPECT_GT(statsOf(values, 0, w).rms, 0.5f * statsOf(values).rms);
    EXPECT_GT(statsOf(values, n - w, n).rms, 0.5f * statsOf(values).rms);
}

TEST(SoundCatalogue, ARecipeFileIsMadeOnFirstUseIntoExactlyTheSoundOfItsText) {
    fs::path file = assetsRoot() / "sounds/coin.json";
    std::string error;
    // Called directly and not through loadAsset, whose cache could hand over a clip that an
    // earlier test has already made.
    auto lazy = loadSoundRecipe(file, error);
    ASSERT_TRUE(lazy) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto eager = synthesizeSound(text, error);
    ASSERT_TRUE(eager) << error;
    ASSERT_TRUE(eager->made());
    // Before it is made the clip already has its length and format, and holds nothing.
    EXPECT_FALSE(lazy->made());
    EXPECT_TRUE(lazy->data.empty());
    // The length and format are known from the recipe alone, so they can be asked for without
    // making the sound.
    EXPECT_EQ(lazy->samples(), eager->samples());
    EXPECT_EQ(lazy->length(), eager->length());
    EXPECT_EQ(lazy->frequency, eager->frequency);
    EXPECT_EQ(lazy->channels, eager->channels);
    // This first call of sound() makes the samples. Everything that looks at the clip in its
    // unmade state has to stay above this line.
    EXPECT_EQ(lazy->sound(), eager->data); // bit for bit
    EXPECT_TRUE(lazy->made());
    EXPECT_EQ(lazy->samples(), eager->samples());
    // Comparing addresses shows that sound() returns the clip's own data and not a copy.
    EXPECT_EQ(&lazy->sound(), &lazy->data); // made once, then kept

    // A broken recipe is still refused at load, naming the file, not when it is first played.
    peel::test::ScratchFolder scratch;
    fs::path broken = scratch / "recipe.json";
    std::ofstream(broken) << R"({"waveform": "sine", "duration": -1})";
    // The recipe is checked in full at load even though no samples are made yet.
    EXPECT_FALSE(loadSoundRecipe(broken, error));
    EXPECT_NE(error.find(broken.filename().string()), std::string::npos) << error;
    EXPECT_NE(error.find("/duration"), std::string::npos) << error;
}

// Sound files and mixer groups in a scratch assets folder.
class AudioFilesTest : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch;
    void SetUp() override {
        Log::setConsoleEnabled(false);
        // Kept for TearDown, and also used by a test to reach the game's own sounds while the root
        // is elsewhere.
        saved = assetsRoot();
        root = scratch.path();
        fs::create_directories(root / "sounds");
        fs::create_directories(root / "mixers");
        setAssetsRoot(root);
        // Assets are cached, so without this a path already loaded from the game's folder could be
        // answered with that asset instead of the scratch file. TearDown clears the cache again
        // for the opposite reason.
        clearAssetCache();
    }
    void TearDown() override {
        setAssetsRoot(saved);
        clearAssetCache();
        Log::setConsoleEnabled(true);
    }
    // Writes half a second or less of a sine with a peak of 0.5, in the format given as libsndfile
    // flags. A failed ASSERT leaves only this helper; the test that called it goes on and fails at
    // loading.
    void writeFile(const fs::path& rel, int format, int channels, int frames) {
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = 22050;
        info.format = format;
        SNDFILE* f = sf_open((root / rel).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // A frame holds one sample for each channel, so stereo needs twice as many values as
        // frames.
        std::vector<float> data(size_t(frames * channels));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = 0.5f * std::sin(float(i) * 0.05f);
        // This call counts in frames; passing the number of values would read past the end of a
        // stereo buffer.
        sf_writef_float(f, data.data(), frames);
        // Closing completes the file, so it has to come before the test loads it.
        sf_close(f);
    }
    // Gives null when loading fails, with the reason in error.
    std::shared_ptr<AudioClip> load(const std::string& rel, std::string& error) {
        return std::dynamic_pointer_cast<AudioClip>(loadAsset(TypeRegistry::of<AudioClip>(), rel, error));
    }
    fs::path saved, root;
};

TEST_F(AudioFilesTest, WavOggAndFlacDecode) {
    writeFile("sounds/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2205);
    writeFile("sounds/b.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 4410);
    writeFile("sounds/c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 11025);
    // The lengths follow from the frames written at 22050 a second: 2205 are 0.1 s, 4410 are 0.2 s
    // and 11025 are 0.5 s. The stereo file counts frames too, not single values.
    struct Case {
        const char* path;
        int channels;
        float length;
    } cases[] = {{"sounds/a.wav", 1, 0.1f}, {"sounds/b.ogg", 2, 0.2f}, {"sounds/c.flac", 1, 0.5f}};
    for (auto& c : cases) {
        std::string error;
        auto clip = load(c.path, error);
        ASSERT_TRUE(clip) << c.path << ": " << error;
        EXPECT_EQ(clip->channels, c.channels) << c.path;
        EXPECT_NEAR(clip->length(), c.length, 0.01f) << c.path;
        // Vorbis does not keep the exact samples, so the peak may be off by 0.05. Decoded files
        // have their samples in data straight after loading.
        EXPECT_NEAR(statsOf(clip->data).peak, 0.5f, 0.05f) << c.path;
        EXPECT_EQ(clip->path, c.path);
    }
    // A clip written back out reads the same.
    std::string error;
    auto a = load("sounds/a.wav", error);
    ASSERT_TRUE(writeWavFile(*a, root / "sounds/copy.wav", error)) << error;
    auto copy = load("sounds/copy.wav", error);
    ASSERT_TRUE(copy);
    // Asserted, because the loop at the end reads both clips by the same index.
    ASSERT_EQ(copy->data.size(), a->data.size());
    // A recipe's clip is made when it is written out.
    auto recipe = loadSoundRecipe(saved / "sounds/coin.json", error);
    ASSERT_TRUE(recipe) << error;
    // Writing makes the samples, which is why recipe->data can be read directly further down.
    ASSERT_TRUE(writeWavFile(*recipe, root / "sounds/coin.wav", error)) << error;
    auto written = load("sounds/coin.wav", error);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(written->samples(), recipe->samples());
    EXPECT_NEAR(statsOf(written->data).rms, statsOf(recipe->data).rms, 1e-3f);
    // Every 97th sample is enough for a comparison. The tolerance of 0.0001 is about three steps
    // of 16-bit sound, each 1/32768.
    for (size_t i = 0; i < a->data.size(); i += 97)
        EXPECT_NEAR(copy->data[i], a->data[i], 1e-4f);
}

TEST_F(AudioFilesTest, BrokenOrUnknownFilesAreRefusedWithTheirName) {
    // Starts with the marker of a WAV file but has no valid content after it, so going by the
    // first bytes alone would accept it.
    std::ofstream(root / "sounds/broken.wav") << "RIFF not really";
    std::ofstream(root / "sounds/notes.txt") << "la la";
    // The object is never closed, so this one fails in the JSON parser before the waveform can be
    // judged.
    std::ofstream(root / "sounds/bad.json") << "{\"waveform\": 3";
    struct Case {
        const char* path;
        const char* mentions;
    } cases[] = {{"sounds/broken.wav", "broken.wav"},
                 {"sounds/notes.txt", "not a sound"},
                 {"sounds/bad.json", "bad.json"},
                 {"sounds/missing.wav", "missing.wav"},
                 {"../etc/passwd", ""}};
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(load(c.path, error)) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.path << " gave: " << error;
    }
}

TEST_F(AudioFilesTest, MixerGroupsLoadWithParentsAndRefuseCycles) {
    std::ofstream(root / "mixers/master.json") << R"({"name": "Master", "volume": 0.5})";
    std::ofstream(root / "mixers/sfx.json")
        << R"({"name": "SFX", "volume": 0.8, "parent": {"asset": "mixers/master.json"}})";
    // Each of these two names the other as its parent, so following the parents from a leads to b
    // and back to a.
    std::ofstream(root / "mixers/a.json") << R"({"parent": {"asset": "mixers/b.json"}})";
    std::ofstream(root / "mixers/b.json") << R"({"parent": {"asset": "mixers/a.json"}})";
    std::ofstream(root / "mixers/loud.json") << R"({"volume": "very"})";
    std::string error;
    auto sfx = std::dynamic_pointer_cast<AudioMixerGroup>(
        loadAsset(TypeRegistry::of<AudioMixerGroup>(), "mixers/sfx.json", error));
    ASSERT_TRUE(sfx) << error;
    EXPECT_EQ(sfx->name, "SFX");
    // The group's own 0.8 times the master's 0.5.
    EXPECT_NEAR(sfx->effectiveVolume(), 0.4f, 1e-6f);
    // Shared: the master loaded on its own is the very parent of the SFX group.
    auto master = loadAsset(TypeRegistry::of<AudioMixerGroup>(), "mixers/master.json", error);
    // Compares the pointers: both ways of loading must give one object, so that a change to the
    // master's volume reaches every group below it.
    EXPECT_EQ(master, sfx->parent);

    // Emptied so that the text found below can only come from the next load.
    error.clear();
    EXPECT_FALSE(loadAsset(TypeRegistry::of<AudioMixerGroup>(), "mixers/a.json", error));
    EXPECT_NE(error.find("lead back"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(loadAsset(TypeRegistry::of<AudioMixerGroup>(), "mixers/loud.json", error));
    EXPECT_NE(error.find("/volume"), std::string::npos) << error;
}

} // namespace
} // namespace peel
