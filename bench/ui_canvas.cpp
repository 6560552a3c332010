// Layout and text of a 50-element canvas, per frame.
//   bench_ui_canvas
// Compare, side by side:
//   CanvasFrame/0  layout and drawing with every label unchanged (the glyph
//                  quads of each label are reused),
//   CanvasFrame/1  the same while every label's text changes each frame (each
//                  label is laid out again: the cost of a live counter),
//   CanvasLayout   the rect layout alone, without drawing.
// CanvasFrame/0 should stay within a small factor of CanvasLayout; the step
// to CanvasFrame/1 is what laying text out costs.
//   HoveredFrame   a whole engine frame of the same canvas with the mouse over
//                  it and the ad banner showing, against the same frame with
//                  the work a frame used to do on top (the rect layout run a
//                  second time for the hover, the banner's caption laid out
//                  afresh); both in turn each iteration, with the ratio.
// What drawing the UI costs the GPU, through the GL device in an offscreen
// window at 540 x 960 (counted by the device; one iteration each):
//   UiGpu/home     the home screen standing, per frame after it settled:
//                  draws, texture bytes and vertex bytes sent;
//   UiGpu/level1   level 1 played by its winning script from the boot scene
//                  to the click on NEXT: draws a frame (mean and most),
//                  texture bytes in all and in the worst frame, and how often
//                  a texture was sent whole.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/level_from_its_replay.h"
#include "bench/offscreen.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "engine/platform.h"
#include "engine/render/gl_render_device.h"
#include "engine/render/render_device.h"
#include "engine/services/local_ad_provider.h"
#include "engine/services/reachability.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_library.h"
#include "engine/ui/image.h"
#include "engine/ui/install_ui.h"
#include "engine/ui/text.h"

namespace {

using namespace peel;

// 50 elements: 10 panels, each with an image button and a rich text label,
// and 20 loose labels.
struct CanvasScene {
    Engine engine;
    UiStage* ui = nullptr;
    std::vector<Text*> labels;

    CanvasScene() {
        Log::setConsoleEnabled(false);
        InputOptions input;
        input.headless = true;
        input.screenSize = Vec2(1080, 1920);
        installInput(engine, input);
        ui = &installUi(engine);
        GameObject& root = engine.scene().createObject("Canvas");
        root.addComponent<Canvas>();
        auto rect = [](GameObject& go, Vec2 min, Vec2 max, Vec2 size) {
            auto* rt = go.getComponent<RectTransform>();
            rt->anchorMin = min;
            rt->anchorMax = max;
            rt->sizeDelta = size;
        };
        for (int p = 0; p < 10; ++p) {
            GameObject& panel = engine.scene().createObject("panel", &root.transform());
            panel.addComponent<Image>().color = Color(0, 0, 0, 0.4f);
            rect(panel, {0.1f, 0.08f * float(p)}, {0.9f, 0.08f * float(p) + 0.07f}, {0, 0});
            GameObject& button = engine.scene().createObject("button", &panel.transform());
            button.addComponent<Image>();
            button.addComponent<Button>();
            rect(button, {0.7f, 0.1f}, {0.95f, 0.9f}, {0, 0});
            GameObject& label = engine.scene().createObject("label", &panel.transform());
            auto& t = label.addComponent<RichTextLabel>();
            t.text = "Level <b>" + std::to_string(p + 1) + "</b>";
            t.alignment = TextAnchor::MiddleLeft;
            rect(label, {0.05f, 0}, {0.65f, 1}, {0, 0});
            labels.push_back(&t);
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& label = engine.scene().createObject("coins", &root.transform());
            auto& t = label.addComponent<Text>();
            t.text = " " + std::to_string(i * 7);
            t.fontSize = 40;
            rect(label, {0.02f + 0.04f * float(i), 0.85f}, {0.02f + 0.04f * float(i), 0.85f}, {200, 60});
            labels.push_back(&t);
        }
        ui->draw(engine); // bake the glyphs once
    }
};

void CanvasFrame(benchmark::State& state) {
    CanvasScene s;
    const bool changing = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        if (changing) {
            ++frame;
            for (size_t i = 0; i < s.labels.size(); ++i)
                s.labels[i]->text = " " + std::to_string((frame + int(i)) % 1000);
        }
        s.ui->draw(s.engine);
        benchmark::DoNotOptimize(s.ui->drawList().quads.data());
    }
    state.counters["quads"] = double(s.ui->drawList().quads.size());
}
BENCHMARK(CanvasFrame)->Arg(0)->Arg(1);

void CanvasLayout(benchmark::State& state) {
    CanvasScene s;
    UiLayout layout;
    for (auto _ : state) {
        layout.run(s.engine);
        benchmark::DoNotOptimize(layout.elements().data());
    }
    state.counters["elements"] = double(layout.elements().size());
}
BENCHMARK(CanvasLayout);

void HoveredFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    CanvasScene s;
    Reachability reach(false);
    reach.force(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto& ads = s.engine.addStage(std::make_unique<LocalAdProvider>(s.engine, &reach));
    ads.setFillDelay(0);
    ads.init("key", AdUnit::Banner);
    ads.loadBanner(BannerSize::smart(), BannerPosition::Bottom);
    s.engine.find<InputStage>()->inject(InputEvent::mouseMoveTo({500, 900}));
    for (int i = 0; i < 5; ++i)
        s.engine.step(1.0f / 60);
    if (!ads.bannerVisible()) return state.SkipWithError("the banner did not show");
    FontLibrary& fonts = s.ui->fonts();
    UiLayout second;
    std::vector<UiQuad> caption;
    TextStyle style;
    style.size = 40;
    TextLayoutSettings centred;
    centred.alignment = TextAnchor::MiddleCenter;
    centred.wrap = false;
    double ours = 0, before = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.engine.step(1.0f / 60);
        auto t1 = Clock::now();
        s.engine.step(1.0f / 60);
        second.run(s.engine);
        caption.clear();
        layoutText({TextRun{"AD  \xC2\xB7  a banner of the local ad provider", style}},
                   UiRect{{0, 0}, {1080, 125}}, centred, fonts, &caption);
        benchmark::DoNotOptimize(caption.data());
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        before += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours_us"] = 1e6 * ours / double(state.iterations());
    state.counters["with_old_work_us"] = 1e6 * before / double(state.iterations());
    state.counters["ratio"] = ours / before;
}
BENCHMARK(HoveredFrame);

// A game screen in an offscreen window: the home scene (scene given) or the
// boot scene into level 1 with its winning script.
std::unique_ptr<Engine> windowedGame(const std::string& scene) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto dir = bench::levelRunFolder("ui-gpu", 1);
    std::ofstream(dir / "settings.json") << "{\"level\": 1, \"levelnumber\": 1}";
    std::filesystem::remove(dir / "analytics.jsonl");
    auto engine = std::make_unique<Engine>();
    PlatformOptions p;
    p.headless = false;
    p.offline = true;
    p.settingsPath = (dir / "settings.json").string();
    p.analyticsPath = (dir / "analytics.jsonl").string();
    p.scene = scene;
    if (scene.empty()) p.inputScript = std::string(PEELRUN_SOURCE_ASSETS) + "/replays/level1.json";
    if (!installPlatform(*engine, p).videoOk) return nullptr;
    return engine;
}

void UiGpu(benchmark::State& state) {
    const bool level = state.range(0) != 0;
    auto engine = windowedGame(level ? "" : "scenes/home.json");
    auto* gl = engine ? dynamic_cast<GlRenderDevice*>(engine->find<RenderDevice>()) : nullptr;
    if (!gl) return state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
    const float dt = 1.0f / 60;
    // Home: 30 frames to settle, then 120 counted. Level 1: every frame to the
    // click on NEXT at frame 1172 (the win panel's tally included).
    const int settle = level ? 0 : 30, counted = level ? 1175 : 120;
    for (int i = 0; i < settle; ++i)
        engine->step(dt);
    GlRenderDevice::UiCounts start = gl->uiCounts(), last = start;
    uint64_t mostDraws = 0, mostTexture = 0, firstTexture = 0;
    for (auto _ : state) {
        for (int i = 0; i < counted; ++i) {
            engine->step(dt);
            const GlRenderDevice::UiCounts& now = gl->uiCounts();
            mostDraws = std::max(mostDraws, now.draws - last.draws);
            mostTexture = std::max(mostTexture, now.textureBytes - last.textureBytes);
            if (i == 0) firstTexture = now.textureBytes - last.textureBytes;
            last = now;
        }
    }
    const double frames = double(counted);
    state.counters["draws_per_frame"] = double(last.draws - start.draws) / frames;
    state.counters["draws_most"] = double(mostDraws);
    state.counters["vertex_bytes_per_frame"] = double(last.vertexBytes - start.vertexBytes) / frames;
    state.counters["texture_bytes"] = double(last.textureBytes - start.textureBytes);
    state.counters["texture_bytes_first_frame"] = double(firstTexture);
    state.counters["texture_bytes_most"] = double(mostTexture);
    state.counters["whole_uploads"] = double(last.wholeImageUploads - start.wholeImageUploads);
}
BENCHMARK(UiGpu)->ArgName("level1")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
