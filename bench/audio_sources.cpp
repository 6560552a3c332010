// What the audio stage costs per frame: sources moved on by the silent
// backend, against the same number of sources that are idle, and recipe
// synthesis against decoding the same sound from a WAV file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_recipe.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/asset_paths.h"

namespace peel {
namespace {

// Both frame benchmarks share this set-up and differ only in `playing`, so the gap between their
// times is what playing adds to a whole engine step.
void runSources(benchmark::State& state, bool playing) {
    Log::setConsoleEnabled(false);
    Engine engine;
    installAudio(engine, AudioOptions{.silent = true});
    auto clip = AudioClip::create("tone", 44100, 1, 44100);
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = engine.scene().createObject("Speaker").addComponent<AudioSource>();
        // Every source holds the same clip, so the sample data is made once however many sources
        // there are.
        s.clip = clip;
        // Looping keeps a played source busy for as long as the benchmark iterates; without it the
        // clip would run out and later frames would measure idle sources.
        s.loop = true;
        if (playing) {
            s.play();
            s.playOneShot(clip, 0.5f);
        }
    }
    for (auto _ : state)
        engine.step(1.0f / 60.0f);
    // An item is one source in one frame: with 256 sources, 10 steps count as 2,560 items, so the
    // rates for 16 and 256 compare per source.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FramePlayingSources(benchmark::State& state) {
    runSources(state, true);
}
void BM_FrameIdleSources(benchmark::State& state) {
    runSources(state, false);
}
BENCHMARK(BM_FramePlayingSources)->Arg(16)->Arg(256);
BENCHMARK(BM_FrameIdleSources)->Arg(16)->Arg(256);

void BM_SynthesizeCoinRecipe(benchmark::State& state) {
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSoundRecipe(assetsRoot() / "sounds/coin.json", error));
}
void BM_DecodeCoinWav(benchmark::State& state) {
    std::string error;
    // Synthesis and writing happen once before the loop, so only loading the WAV is timed.
    auto clip = loadSoundRecipe(assetsRoot() / "sounds/coin.json", error);
    auto file = std::filesystem::temp_directory_path() / "peel-bench-coin.wav";
    writeWavFile(*clip, file, error);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadAudioFile(file, error));
    // Removed only after the loop, since each iteration loads the file by its path again.
    std::filesystem::remove(file);
}
BENCHMARK(BM_SynthesizeCoinRecipe);
BENCHMARK(BM_DecodeCoinWav);

} // namespace
} // namespace peel
