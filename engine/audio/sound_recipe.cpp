#include "engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/scene/asset_paths.h"

namespace peel {
namespace {
using json = nlohmann::json;
constexpr double TwoPi = 6.283185307179586;
constexpr float MaxSeconds = 30;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double start = 0, duration = 0.2;
    double frequency = 440, frequencyEnd = -1;
    bool exponential = false;
    double duty = 0.5, noise = 0, vibratoDepth = 0, vibratoRate = 6;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.02;
    double lowpass = 0, volume = 1;
};

struct Reader {
    std::string where;
    std::string error;
    bool number(const json& obj, const std::string& pointer, const char* key, double& out, double min,
                double max) {
        if (!error.empty() || !obj.contains(key)) return error.empty();
        const json& v = obj[key];
        if (!v.is_number()) {
            error = cat(where, ": ", pointer, "/", key, ": expected a number");
            return false;
        }
        double d = v.get<double>();
        if (!std::isfinite(d) || d < min || d > max) {
            error = cat(where, ": ", pointer, "/", key, ": ", d, " is outside ", min, " to ", max);
            return false;
        }
        out = d;
        return true;
    }
};

bool readVoice(const json& v, const std::string& pointer, Reader& r, Voice& out) {
    if (!v.is_object()) {
        r.error = cat(r.where, ": ", pointer.empty() ? "/" : pointer, ": expected an object");
        return false;
    }
    if (v.contains("waveform")) {
        const json& w = v["waveform"];
        std::string name = w.is_string() ? w.get<std::string>() : "";
        static const std::pair<const char*, Wave> names[] = {{"sine", Wave::Sine},
                                                             {"square", Wave::Square},
                                                             {"saw", Wave::Saw},
                                                             {"triangle", Wave::Triangle},
                                                             {"noise", Wave::Noise}};
        bool found = false;
        for (auto& [n, wave] : names)
            if (name == n) {
                out.wave = wave;
                found = true;
            }
        if (!found) {
            r.error =
                cat(r.where, ": ", pointer, "/waveform: expected one of sine, square, saw, triangle, noise");
            return false;
        }
    }
    if (v.contains("slide")) {
        const json& s = v["slide"];
        if (s == "exponential")
            out.exponential = true;
        else if (s == "linear")
            out.exponential = false;
        else {
            r.error = cat(r.where, ": ", pointer, "/slide: expected \"linear\" or \"exponential\"");
            return false;
        }
    }
    r.number(v, pointer, "start", out.start, 0, MaxSeconds);
    r.number(v, pointer, "duration", out.duration, 0.001, MaxSeconds);
    r.number(v, pointer, "frequency", out.frequency, 1, 20000);
    r.number(v, pointer, "frequencyEnd", out.frequencyEnd, 1, 20000);
    r.number(v, pointer, "duty", out.duty, 0.01, 0.99);
    r.number(v, pointer, "noise", out.noise, 0, 1);
    r.number(v, pointer, "vibratoDepth", out.vibratoDepth, 0, 1);
    r.number(v, pointer, "vibratoRate", out.vibratoRate, 0, 100);
    r.number(v, pointer, "lowpass", out.lowpass, 0, 20000);
    r.number(v, pointer, "volume", out.volume, 0, 4);
    if (v.contains("envelope")) {
        const json& e = v["envelope"];
        std::string ep = pointer + "/envelope";
        if (!e.is_object()) {
            r.error = cat(r.where, ": ", ep, ": expected an object");
            return false;
        }
        r.number(e, ep, "attack", out.attack, 0, MaxSeconds);
        r.number(e, ep, "decay", out.decay, 0, MaxSeconds);
        r.number(e, ep, "sustain", out.sustain, 0, 1);
        r.number(e, ep, "release", out.release, 0, MaxSeconds);
    }
    if (out.frequencyEnd < 0) out.frequencyEnd = out.frequency;
    if (r.error.empty() && out.start + out.duration > MaxSeconds) {
        r.error = cat(r.where, ": ", pointer, ": the voice ends after ", MaxSeconds, " s");
        return false;
    }
    return r.error.empty();
}

// A note name as a frequency: "A4" is 440 Hz, "C#3", "Bb5"; 0 when it is none.
double noteFrequency(const std::string& name) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int semitone = semitones[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0;
    const int octave = name[i] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// A voice with "notes" plays one copy of itself per note: a string of note
// names, one per `step` seconds, where "-" holds the note before it one step
// longer and "." rests; `repeat` plays the line that many times. A slide
// (frequencyEnd) keeps its ratio on every note. Without notes the voice is
// played as it is.
bool expandNotes(const json& v, const std::string& pointer, Reader& r, const Voice& voice,
                 std::vector<Voice>& out) {
    if (!v.contains("notes")) {
        out.push_back(voice);
        return true;
    }
    if (!v["notes"].is_string()) {
        r.error = cat(r.where, ": ", pointer, "/notes: expected a string of notes (\"C4 E4 - .\")");
        return false;
    }
    double step = 0.25, repeat = 1;
    if (!r.number(v, pointer, "step", step, 0.01, MaxSeconds) ||
        !r.number(v, pointer, "repeat", repeat, 1, 256))
        return false;
    std::vector<std::string> tokens;
    std::istringstream words(v["notes"].get<std::string>());
    for (std::string w; words >> w;) tokens.push_back(w);
    const double slide = voice.frequencyEnd / voice.frequency;
    const double line = step * double(tokens.size());
    for (int pass = 0; pass < int(repeat); ++pass) {
        Voice* held = nullptr;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            if (t == "-") {
                if (held) held->duration += step;
                continue;
            }
            held = nullptr;
            if (t == ".") continue;
            const double f = noteFrequency(t);
            if (f <= 0) {
                r.error = cat(r.where, ": ", pointer, "/notes: \"", t,
                              "\" is not a note (C4, F#3, Bb5; \"-\" holds, \".\" rests)");
                return false;
            }
            Voice n = voice;
            n.start = voice.start + pass * line + double(i) * step;
            n.duration = step;
            n.frequency = f;
            n.frequencyEnd = f * slide;
            out.push_back(n);
            held = &out.back();
        }
    }
    for (const Voice& n : out)
        if (n.start + n.duration > MaxSeconds) {
            r.error = cat(r.where, ": ", pointer, "/notes: the line ends after ", MaxSeconds, " s");
            return false;
        }
    return true;
}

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
    double lpAlpha = v.lowpass > 0 ? 1 - std::exp(-TwoPi * v.lowpass / rate) : 1;
    float held = 0; // noise sample held for a period fraction, which gives pitched noise
    double heldPhase = 0;
    for (size_t i = 0; i < count && (wrap || first + i < out.size()); ++i) {
        double t = double(i) / rate;
        double u = v.duration > 0 ? t / v.duration : 0;
        double f = v.exponential ? v.frequency * std::pow(v.frequencyEnd / v.frequency, u)
                                 : v.frequency + (v.frequencyEnd - v.frequency) * u;
        if (v.vibratoDepth > 0) f *= 1 + v.vibratoDepth * std::sin(TwoPi * v.vibratoRate * t);
        phase += f / rate;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(TwoPi * phase);
            break;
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
        out[(first + i) % out.size()] += float(lp * envelopeAt(v, t) * v.volume);
    }
}
} // namespace

std::shared_ptr<AudioClip> synthesizeSound(const json& recipe, std::string& error, const std::string& where) {
    Reader r{where, {}};
    if (!recipe.is_object()) {
        error = cat(where, ": /: expected an object");
        return nullptr;
    }
    double rate = 22050, volume = 1, seed = 1, loopLength = 0;
    r.number(recipe, "", "sampleRate", rate, 8000, 96000);
    r.number(recipe, "", "length", loopLength, 0.01, MaxSeconds);
    r.number(recipe, "", "volume", volume, 0, 4);
    r.number(recipe, "", "seed", seed, 0, 4294967295.0);
    std::vector<Voice> voices;
    if (recipe.contains("layers")) {
        const json& layers = recipe["layers"];
        if (!layers.is_array() || layers.empty()) {
            error = cat(where, ": /layers: expected a non-empty array of voices");
            return nullptr;
        }
        for (size_t i = 0; i < layers.size() && r.error.empty(); ++i) {
            Voice v;
            const std::string pointer = cat("/layers/", i);
            if (readVoice(layers[i], pointer, r, v)) expandNotes(layers[i], pointer, r, v, voices);
        }
    } else {
        Voice v;
        if (readVoice(recipe, "", r, v)) expandNotes(recipe, "", r, v, voices);
    }
    if (!r.error.empty()) {
        error = r.error;
        return nullptr;
    }
    // With a length the clip is a loop of exactly that long.
    double length = loopLength;
    if (length <= 0)
        for (auto& v : voices)
            length = std::max(length, v.start + v.duration);
    auto clip = AudioClip::create("recipe", std::max(1, int(std::ceil(length * rate))), 1, int(rate));
    for (size_t i = 0; i < voices.size(); ++i)
        render(voices[i], int(rate), uint32_t(seed) * 2654435761u + uint32_t(i), clip->data, loopLength > 0);
    for (float& s : clip->data)
        s = std::clamp(s * float(volume), -1.0f, 1.0f);
    return clip;
}

std::shared_ptr<AudioClip> loadSoundRecipe(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = cat(displayPath(file), ": cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    json recipe;
    try {
        recipe = json::parse(text.str());
    } catch (const json::parse_error& e) {
        error = cat(displayPath(file), ": not valid JSON (", e.what(), ")");
        return nullptr;
    }
    auto clip = synthesizeSound(recipe, error, displayPath(file));
    if (clip) clip->name = file.stem().string();
    return clip;
}

} // namespace peel
