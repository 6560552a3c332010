#include "game/bot/autoplay_stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input_event.h"
#include "engine/input/input_stage.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_movement.h"
#include "game/scraper/spirel_.h"
#include "game/services/ui_manager.h"

namespace peel {

namespace {

constexpr float Far = std::numeric_limits<float>::infinity();

// The nearest z beyond `from` of the active objects with one of the tags
// (the farthest with `farthest`).
float nearestAhead(const Scene& scene, std::initializer_list<const char*> tags, float from, bool needCollider,
                   bool farthest = false) {
    float best = farthest ? -Far : Far;
    for (const char* tag : tags) {
        for (GameObject* go : scene.findGameObjectsWithTag(tag)) {
            if (!go->activeInHierarchy()) continue;
            if (needCollider) {
                auto* box = go->getComponent<BoxCollider>();
                if (!box || !box->enabled()) continue;
            }
            const Vec3 p = go->transform().position();
            if (std::abs(p.x) > 3.0f) continue; // beside the lane
            if (p.z > from) best = farthest ? std::max(best, p.z) : std::min(best, p.z);
        }
    }
    return best;
}

} // namespace

void AutoplayStage::press(Engine& engine, bool down) {
    if (down == holding_) return;
    auto* input = engine.find<InputStage>();
    if (!input) return;
    input->inject(InputEvent::mouseButton(0, down));
    holding_ = down;
    if (!down) releasedFrames_ = 0;
}

bool AutoplayStage::clickPanel(Engine& engine, GameObject& panel) {
    auto* button = panel.getComponentInChildren<Button>();
    if (!button) return false;
    if (clickThroughInput_) {
        auto* input = engine.find<InputStage>();
        auto* rect = button->gameObject().getComponent<RectTransform>();
        if (!input || !rect) return false;
        input->inject(InputEvent::mouseMoveTo(rect->screenRect().center()));
        input->inject(InputEvent::mouseButton(0, true));
        mouseDown_ = true;
        return true;
    }
    auto* events = engine.find<EventSystem>();
    return events && events->clickButton(*button);
}

void AutoplayStage::setPlaying(Engine& engine, bool playing) {
    if (!playing) press(engine, false);
    playing_ = playing;
}

void AutoplayStage::sceneStarting(Engine& engine) {
    press(engine, false);
    releasedFrames_ = 0;
    panelFrames_ = 0;
}

void AutoplayStage::update(Engine& engine) {
    if (!playing_) return;
    if (mouseDown_) {
        if (auto* input = engine.find<InputStage>()) input->inject(InputEvent::mouseButton(0, false));
        mouseDown_ = false;
        return;
    }
    if (!holding_) ++releasedFrames_;
    UIManager* ui = UIManager::instance.get();
    if (!ui) {
        press(engine, false);
        return;
    }
    // A panel on screen: let go, look at it for a moment, then press its button.
    for (GameObject* panel : {ui->win.get(), ui->lost.get()}) {
        if (!panel || !panel->activeInHierarchy()) continue;
        press(engine, false);
        if (++panelFrames_ >= PanelDelayFrames && clickPanel(engine, *panel)) panelFrames_ = 0;
        return;
    }
    panelFrames_ = 0;
    play(engine);
}

void AutoplayStage::play(Engine& engine) {
    ClickListener* listener = ClickListener::instance.get();
    if (!listener || !listener->enabled() || !listener->_scrapermovement) {
        press(engine, false);
        return;
    }
    const Scene& scene = engine.scene();
    const float body = listener->_scrapermovement->transform().position().z;
    // The coil's front runs about two units ahead of the body.
    const float front = body + 2.3f;

    const float wall = nearestAhead(scene, {"bricks"}, body - 0.5f, true);
    const float figure = nearestAhead(scene, {"stickman", "stickmanbox"}, body - 0.5f, false);
    const float finish = nearestAhead(scene, {"endpoint"}, body - 0.5f, false);

    bool spent = false;
    if (GameObject* generator = listener->spiralGenerator.get())
        if (auto* impact = generator->getComponent<Spirel_>()) spent = impact->istrigger;

    const bool wallNear = wall - front < HoldAhead;
    const bool figureNear = figure - front < HoldAhead;
    const bool finishNear = finish - front < HoldAhead;
    // The level waits frozen for the first press.
    const bool frozen = engine.time().timeScale == 0;
    bool want = wallNear || figureNear || finishNear || frozen;
    // Once peeling, keep the coil growing on towards what comes next...
    if (holding_ && listener->downtime_ < LongestHold) want = true;
    // ...but a coil that has burst its wall is let go before the next wall,
    // so that the next press peels a fresh one.
    if (holding_ && spent && wall - front < ReleaseAhead) want = false;
    // The deliberate mistake: the blade stays up for the last wall.
    if (missLastWall_ && wall != Far && wall == nearestAhead(scene, {"bricks"}, body - 0.5f, true, true) &&
        wall - front < ReleaseAhead)
        want = false;
    // A new press needs a frame released first.
    if (want && !holding_ && releasedFrames_ < 1) want = false;
    press(engine, want);
}

} // namespace peel
