/*
 * Turns a JSON sound recipe into a mono clip. readRecipe checks the JSON and gathers voices, with
 * expandNotes turning a line of notes into one voice per note; Recipe::fill then renders the
 * voices additively into one buffer and applies the overall volume. Problems collect in the
 * JsonReader, and a recipe with any error is dropped before rendering. clipOf defers the rendering
 * to the clip's first sound() call; synthesizeSound makes that call at once, while loadSoundRecipe
 * leaves it to the clip's user.
 */
#include "engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"

namespace peel {
namespace {
constexpr double TwoPi = 6.283185307179586;
// Limits the end of each voice and the loop length, and so the clip: at most 30 s at 96000 Hz, or
// 2,880,000 values.
constexpr float MaxSeconds = 30;

// The order must match waveNames, because readVoice casts the index of the chosen name to this
// type.
enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double start = 0, duration = 0.2;
    // A negative frequencyEnd means not given; readVoice replaces it with the frequency, which
    // makes a steady tone.
    double frequency = 440, frequencyEnd = -1;
    bool exponential = false;
    double duty = 0.5, noise = 0, vibratoDepth = 0, vibratoRate = 6;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.02;
    // A lowpass of 0 turns the filter off.
    double lowpass = 0, volume = 1;
};

constexpr size_t MaxLayers = 64;

// The last three keys are read by expandNotes, not readVoice, but must be listed here or onlyKeys
// would not know them.
const std::vector<std::string> voiceKeys = {
    "waveform",     "slide",       "start",   "duration", "frequency", "frequencyEnd", "duty", "noise",
    "vibratoDepth", "vibratoRate", "lowpass", "volume",   "envelope",  "notes",        "step", "repeat"};
const std::vector<std::string> waveNames = {"sine", "square", "saw", "triangle", "noise"};

// Leaves `out` alone when the reader yields no number, so the defaults in Voice and Recipe stand
// for absent keys.
void number(JsonReader& r, const JsonAt& voice, const char* key, double& out, NumberRange range) {
    if (auto v = r.getNumber(r.member(voice, key), range)) out = *v;
}

void readVoice(JsonReader& r, const JsonAt& v, Voice& out, const std::vector<std::string>& keys,
               const std::string& owner) {
    if (!r.isObject(v, "a voice (an object)")) return;
    r.onlyKeys(v, keys, owner);
    if (auto w = r.getChoice(r.member(v, "waveform"), waveNames)) out.wave = Wave(*w);
    if (auto slide = r.getChoice(r.member(v, "slide"), {"linear", "exponential"}))
        out.exponential = *slide == 1;
    number(r, v, "start", out.start, NumberRange::between(0, MaxSeconds));
    number(r, v, "duration", out.duration, NumberRange::between(0.001, MaxSeconds));
    number(r, v, "frequency", out.frequency, NumberRange::between(1, 20000));
    number(r, v, "frequencyEnd", out.frequencyEnd, NumberRange::between(1, 20000));
    number(r, v, "duty", out.duty, NumberRange::between(0.01, 0.99));
    number(r, v, "noise", out.noise, NumberRange::between(0, 1));
    number(r, v, "vibratoDepth", out.vibratoDepth, NumberRange::between(0, 1));
    number(r, v, "vibratoRate", out.vibratoRate, NumberRange::between(0, 100));
    number(r, v, "lowpass", out.lowpass, NumberRange::between(0, 20000));
    number(r, v, "volume", out.volume, NumberRange::between(0, 4));
    JsonAt e = r.member(v, "envelope");
    if (r.isObject(e, "an envelope {attack, decay, sustain, release}")) {
        r.onlyKeys(e, {"attack", "decay", "sustain", "release"}, "an envelope");
        number(r, e, "attack", out.attack, NumberRange::between(0, MaxSeconds));
        number(r, e, "decay", out.decay, NumberRange::between(0, MaxSeconds));
        number(r, e, "sustain", out.sustain, NumberRange::between(0, 1));
        number(r, e, "release", out.release, NumberRange::between(0, MaxSeconds));
    }
    // A given value is at least 1, so a negative one can only be the default. expandNotes and
    // render rely on this being filled in.
    if (out.frequencyEnd < 0) out.frequencyEnd = out.frequency;
    // Each number can be in range while the sum is not: start 29.9 with duration 0.2 ends at 30.1
    // s and is refused.
    if (r.ok() && out.start + out.duration > MaxSeconds)
        r.error(v, cat("the voice ends after ", MaxSeconds, " s (start + duration)"));
}

// A note name as a frequency: "A4" is 440 Hz, "C#3", "Bb5"; 0 when it is none.
double noteFrequency(const std::string& name) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int semitone = semitones[name[0] - 'A'];
    size_t i = 1;
    // The semitone may leave 0 to 11 without harm, since it is only added to the octave's offset:
    // Cb4 gives -1 - 9 = -10, the same as B3.
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    // Exactly one octave digit must remain, so "A#", "A44" and "A9" all give 0. The length test
    // comes first and keeps name[i] within the name.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0;
    const int octave = name[i] - '0';
    // Semitones above A4, which is 9 above C4. C4 gives 0 + 0 - 9 = -9, about 261.63 Hz; Bb5 gives
    // 12 + 10 - 9 = 13, about 932.33 Hz.
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// A voice with "notes" plays one copy of itself per note: a string of note
// names, one per `step` seconds, where "-" holds the note before it one step
// longer and "." rests; `repeat` plays the line that many times. A slide
// (frequencyEnd) keeps its ratio on every note. Without notes the voice is
// played as it is.
void expandNotes(JsonReader& r, const JsonAt& at, const Voice& voice, std::vector<Voice>& out) {
    JsonAt notes = r.member(at, "notes");
    if (!notes) {
        out.push_back(voice);
        return;
    }
    double step = 0.25, repeat = 1;
    number(r, at, "step", step, NumberRange::between(0.01, MaxSeconds));
    number(r, at, "repeat", repeat, NumberRange::between(1, 256));
    const std::optional<std::string> line = r.getString(notes);
    if (!line || !r.ok()) return;
    std::vector<std::string> tokens;
    std::istringstream words(*line);
    for (std::string w; words >> w;)
        tokens.push_back(w);
    // The end frequency as a ratio: a voice from 440 to 880 Hz has 2, so a C4 slides from 261.63
    // to 523.25 Hz. The frequency is at least 1, so the division holds.
    const double slide = voice.frequencyEnd / voice.frequency;
    // Rests and holds take a step too, so each pass lasts the same: 4 tokens at 0.25 s make 1 s.
    const double length = step * double(tokens.size());
    // `out` may already hold the voices of earlier layers; the length check at the end looks only
    // at those added here.
    const size_t first = out.size();
    // A fractional repeat is cut down: 2.7 plays the line twice.
    for (int pass = 0; pass < int(repeat); ++pass) {
        // An index rather than a pointer, because push_back can move the voices. It is reset for
        // each pass, so a "-" that opens the line lengthens nothing, not even the last note of the
        // pass before.
        size_t held = SIZE_MAX; // the note a "-" lengthens
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            if (t == "-") {
                if (held != SIZE_MAX) out[held].duration += step;
                continue;
            }
            // A rest ends the hold, so a "-" after a "." is one more silent step.
            held = SIZE_MAX;
            if (t == ".") continue;
            const double f = noteFrequency(t);
            if (f <= 0) {
                r.error(notes, cat("\"", t, "\" is not a note (C4, F#3, Bb5; \"-\" holds, \".\" rests)"));
                return;
            }
            Voice n = voice;
            // With start 0, step 0.25 and 4 tokens, the third token of the second pass starts at 0
            // + 1 * 1 + 2 * 0.25 = 1.5 s.
            n.start = voice.start + pass * length + double(i) * step;
            // The step replaces the voice's own duration; each following "-" adds another.
            n.duration = step;
            n.frequency = f;
            n.frequencyEnd = f * slide;
            out.push_back(n);
            held = out.size() - 1;
        }
    }
    // Checked only once the line is complete, since a "-" can still lengthen a note after it was
    // added.
    for (size_t i = first; i < out.size(); ++i)
        if (out[i].start + out[i].duration > MaxSeconds) {
            r.error(notes, cat("the line ends after ", MaxSeconds, " s"));
            return;
        }
}

// Gives the envelope's level at t seconds into the voice. The attack is cut to the voice's
// duration and the release to what the attack leaves: with duration 0.1, attack 0.08 and release
// 0.05, the release gets only 0.02 s.
double envelopeAt(const Voice& v, double t) {
    double a = std::min(v.attack, v.duration);
    double rel = std::min(v.release, v.duration - a);
    double level;
    if (t < a)
        level = a > 0 ? t / a : 1;
    else if (t < a + v.decay)
        level = 1 - (1 - v.sustain) * ((t - a) / v.decay);
    else
        level = v.sustain;
    double releaseStart = v.duration - rel;
    if (rel > 0 && t > releaseStart) {
        // Fade from whatever level the voice had reached.
        double atStart = releaseStart < a             ? (a > 0 ? releaseStart / a : 1)
                         : releaseStart < a + v.decay ? 1 - (1 - v.sustain) * ((releaseStart - a) / v.decay)
                                                      : v.sustain;
        level = atStart * std::max(0.0, 1 - (t - releaseStart) / rel);
    }
    return level;
}

// White noise from a small generator of our own, so a recipe always gives the same clip.
struct Noise {
    // Must not be 0: the shifts and XORs would then give 0 for ever.
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// Mixes the voice into out; with `wrap` what runs past the end continues
// from the start, so a loop's tails fall into its beginning.
void render(const Voice& v, int rate, uint32_t seed, std::vector<float>& out, bool wrap) {
    Noise noise{seed ? seed : 0x9e3779b9u};
    size_t first = size_t(v.start * rate);
    size_t count = size_t(v.duration * rate);
    double phase = 0;
    double lp = 0;
    // Share of the distance to the input that the filter covers per sample. A lowpass of 4000 at
    // rate 22050 gives about 0.68; a share of 1 passes the input through unchanged.
    double lpAlpha = v.lowpass > 0 ? 1 - std::exp(-TwoPi * v.lowpass / rate) : 1;
    float held = 0; // noise sample held for a period fraction, which gives pitched noise
    double heldPhase = 0;
    for (size_t i = 0; i < count && (wrap || first + i < out.size()); ++i) {
        double t = double(i) / rate;
        double u = v.duration > 0 ? t / v.duration : 0;
        // Halfway from 300 to 900 Hz the exponential slide is at about 520 Hz and the linear one
        // at 600. The ratio needs both frequencies above 0.
        double f = v.exponential ? v.frequency * std::pow(v.frequencyEnd / v.frequency, u)
                                 : v.frequency + (v.frequencyEnd - v.frequency) * u;
        if (v.vibratoDepth > 0) f *= 1 + v.vibratoDepth * std::sin(TwoPi * v.vibratoRate * t);
        // Adding up the phase step by step keeps the wave continuous while slide and vibrato
        // change f; computing it from f * t would make it jump.
        phase += f / rate;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(TwoPi * phase);
            break;
        // With duty 0.25 the high part is 1 and the low part -1/3, so 0.25 * 1 - 0.75 / 3 = 0.
        case Wave::Square:
            // A pulse without a DC offset: the high and low parts balance whatever the duty.
            s = (phase < v.duty ? 1 - v.duty : -v.duty) / std::max(v.duty, 1 - v.duty);
            break;
        case Wave::Saw:
            s = 2 * phase - 1;
            break;
        case Wave::Triangle:
            s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
            break;
        case Wave::Noise:
            // Takes a new random value twice per period: 440 Hz at rate 22050 advances by about
            // 0.04 per sample, so a value lasts about 25 samples.
            heldPhase += f * 2 / rate;
            if (heldPhase >= 1) {
                heldPhase -= std::floor(heldPhase);
                held = noise.next();
            }
            s = held;
            break;
        }
        if (v.noise > 0) s = s * (1 - v.noise) + noise.next() * v.noise;
        lp += (s - lp) * lpAlpha;
        // Adds to what other voices left there. In a loop of 44100 values, sample 44110 lands on
        // 10; without `wrap` the loop condition already stops at the end.
        out[(first + i) % out.size()] += float(lp * envelopeAt(v, t) * v.volume);
    }
}

// What a recipe says, read and checked; making its sound is a separate step.
struct Recipe {
    // Held as doubles because number() writes doubles; a double holds the whole seed range
    // exactly.
    double rate = 22050, volume = 1, seed = 1;
    double loopLength = 0; // > 0: the clip is a loop of exactly this long
    std::vector<Voice> voices;
    int frames() const {
        // A loop length wins over the voices; otherwise the clip ends with its latest voice. 0.25
        // s at rate 22050 is 5512.5, rounded up to 5513 frames.
        double length = loopLength;
        if (length <= 0)
            for (auto& v : voices)
                length = std::max(length, v.start + v.duration);
        // A line of nothing but rests yields no voices, and still gets one frame, so that the
        // modulo in render never divides by 0.
        return std::max(1, int(std::ceil(length * rate)));
    }
    // Mixes the voices into `out` (frames() values, zeroed).
    void fill(std::vector<float>& out) const {
        // The index goes into the seed, so two identical noise voices do not produce the same
        // noise.
        for (size_t i = 0; i < voices.size(); ++i)
            render(voices[i], int(rate), uint32_t(seed) * 2654435761u + uint32_t(i), out, loopLength > 0);
        // Clamped only after the whole mix and the volume: two peaks of 1 at volume 0.5 come out
        // as 1, unclipped.
        for (float& s : out)
            s = std::clamp(s * float(volume), -1.0f, 1.0f);
    }
};

std::optional<Recipe> readRecipe(JsonReader& r) {
    JsonAt top = r.top();
    Recipe recipe;
    if (r.isObject(top, "a sound recipe (an object)")) {
        number(r, top, "sampleRate", recipe.rate, NumberRange::between(8000, 96000));
        number(r, top, "length", recipe.loopLength, NumberRange::between(0.01, MaxSeconds));
        number(r, top, "volume", recipe.volume, NumberRange::between(0, 4));
        number(r, top, "seed", recipe.seed, NumberRange::between(0, 4294967295.0));
        JsonAt layers = r.member(top, "layers");
        if (layers) {
            r.onlyKeys(top, {"sampleRate", "volume", "seed", "length", "layers"}, "a recipe with layers");
            // An error here does not leave the function, so the loop below tests for an array and
            // the limit again.
            if (r.isArray(layers, "a non-empty array of voices") &&
                (layers->empty() || layers->size() > MaxLayers))
                r.error(layers, cat("expected from 1 to ", MaxLayers, " voices, got ", layers->size()));
            for (size_t i = 0; layers->is_array() && i < layers->size() && i < MaxLayers; ++i) {
                Voice v;
                const JsonAt layer = r.item(layers, i);
                readVoice(r, layer, v, voiceKeys, "a voice");
                // Expanded only while there is no error, since expandNotes divides by the
                // frequency and needs frequencyEnd filled in.
                if (r.ok()) expandNotes(r, layer, v, recipe.voices);
            }
        } else {
            // Here the top object is recipe and voice at once, so readVoice must accept the
            // recipe's keys as well.
            std::vector<std::string> keys = voiceKeys;
            keys.insert(keys.end(), {"sampleRate", "seed", "length", "layers"});
            Voice v;
            readVoice(r, top, v, keys, "a recipe");
            if (r.ok()) expandNotes(r, top, v, recipe.voices);
        }
    }
    if (!r.ok()) return std::nullopt;
    return recipe;
}

// A clip of the recipe's length, its sound made the first time it is asked for.
std::shared_ptr<AudioClip> clipOf(const Recipe& recipe) {
    auto clip = AudioClip::create("recipe", 0, 1, int(recipe.rate));
    // The lambda keeps its own copy of the recipe, because the caller's is gone by the time the
    // sound is made.
    clip->makeOnFirstUse(recipe.frames(), [recipe](std::vector<float>& out) { recipe.fill(out); });
    return clip;
}
} // namespace

std::shared_ptr<AudioClip> synthesizeSound(std::string_view recipe, std::string& error,
                                           const std::string& where) {
    JsonReader r(where);
    std::shared_ptr<AudioClip> clip;
    if (r.parse(recipe))
        if (auto read = readRecipe(r)) {
            clip = clipOf(*read);
            // Renders now, so the returned clip already has its samples.
            clip->sound();
        }
    return r.result(clip, error);
}

std::shared_ptr<AudioClip> loadSoundRecipe(const std::filesystem::path& file, std::string& error) {
    JsonReader r(displayPath(file));
    std::shared_ptr<AudioClip> clip;
    if (r.readFile(file))
        if (auto read = readRecipe(r)) clip = clipOf(*read);
    clip = r.result(clip, error);
    // Replaces the placeholder name that clipOf gave the clip.
    if (clip) clip->name = file.stem().string();
    return clip;
}

} // namespace peel
