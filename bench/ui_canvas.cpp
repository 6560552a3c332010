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
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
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

} // namespace
