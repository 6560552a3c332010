#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace peel {

class AudioClip;

// A sound effect described by a few numbers. A recipe
// is a JSON object with one voice, or {"layers": [voice, ...]} mixed:
//   {"sampleRate": 22050, "volume": 0.8, "seed": 7,
//    "layers": [{"waveform": "square", "start": 0, "duration": 0.25,
//                "frequency": 300, "frequencyEnd": 900, "slide": "exponential",
//                "duty": 0.5, "noise": 0.1, "vibratoDepth": 0.02, "vibratoRate": 8,
//                "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.6, "release": 0.1},
//                "lowpass": 4000, "volume": 1}]}
// Waveforms: "sine", "square", "saw", "triangle", "noise". The frequency
// slides from `frequency` to `frequencyEnd` over the voice ("linear" or
// "exponential"); `noise` mixes white noise in (0 to 1); the envelope
// rises over `attack`, falls to the `sustain` level over `decay`, holds, and
// fades out over the last `release` seconds of the voice.
// A voice may play a line of notes instead of one tone:
//   {"waveform": "triangle", "notes": "C3 - G3 . A3 - - .", "step": 0.25, "repeat": 2}
// one copy of the voice per note, `step` seconds each ("-" holds the note
// before one step longer, "." rests), the line played `repeat` times.
// "length" (seconds) at the top makes the clip exactly that long, as a loop:
// what sounds past its end wraps round into its start.
// Every key is one of these (or a "//" comment). Null with `error` (naming
// the file and the JSON pointer) for a bad recipe.
std::shared_ptr<AudioClip> synthesizeSound(std::string_view recipe, std::string& error,
                                           const std::string& where = "recipe");
// A recipe file, read and checked now; its sound is made the first time the
// clip's sound() is asked for (a silent run never makes it).
std::shared_ptr<AudioClip> loadSoundRecipe(const std::filesystem::path& file, std::string& error);

} // namespace peel
