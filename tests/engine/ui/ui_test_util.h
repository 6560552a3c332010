/*
 * Sets up an engine with input and UI for tests and builds canvases and elements in its scene. The
 * constructor installs input, then UI, and keeps pointers to what they provide, so a test can
 * create objects, send events and step frames through the harness at once.
 */
#pragma once
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/install_ui.h"
#include "engine/ui/pointer_event_receiver.h"
#include "engine/ui/text.h"
#include "support/harness.h"

namespace peel::test {

// A headless engine with input and UI on a screen of a given size, and
// helpers to build UI objects.
struct UiFixture {
    explicit UiFixture(Vec2 screen = {1000, 2000}) {
        InputOptions opts;
        opts.headless = true;
        opts.screenSize = screen;
        installInput(h.engine(), opts);
        ui = &installUi(h.engine());
        input = h.engine().find<Input>();
        events = &ui->eventSystem();
    }
    // The default reference equals the default screen size, so with both left alone the two sizes
    // are in the ratio 1 on each axis.
    Canvas& canvas(const char* name = "Canvas", Vec2 reference = {1000, 2000}) {
        GameObject& go = h.scene().createObject(name);
        Canvas& c = go.addComponent<Canvas>();
        c.referenceResolution = reference;
        return c;
    }
    // An element under `parent` with the given anchors and size.
    template <class T = Image>
    T& element(const char* name, Component& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta,
               Vec2 position = Vec2(0), Vec2 pivot = Vec2(0.5f)) {
        GameObject& go = h.scene().createObject(name, &parent.transform());
        T& t = go.addComponent<T>();
        // Read after T is added and dereferenced unchecked: T must be a component whose object has
        // a RectTransform once it is added.
        RectTransform& rt = *go.getComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.sizeDelta = sizeDelta;
        rt.anchoredPosition = position;
        rt.pivot = pivot;
        return t;
    }
    InputStage& stage() { return *h.engine().find<InputStage>(); }

    // Owns the engine. The pointers below are borrowed from it and are never freed here.
    Harness h{1.0f / 60.0f};
    UiStage* ui = nullptr;
    Input* input = nullptr;
    EventSystem* events = nullptr;
};

} // namespace peel::test
