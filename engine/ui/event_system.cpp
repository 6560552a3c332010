/*
 * Turns mouse, touch and code-driven presses into handler calls on UI objects. process reads the
 * input and feeds pointerDown, pointerUp and pointerCancel; a press or release is hit-tested
 * through the layout, handlerFor climbs to an object that takes the event, and execute delivers
 * it. pointers_ holds an entry just while a pointer is pressed, so its presence is what counts as
 * being down. Handlers may call back in or destroy objects, so entries are copied, and stored or
 * erased, before they run.
 */
#include "engine/ui/event_system.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/misuse.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace peel {
namespace {

const char* eventName(PointerEventType t) {
    switch (t) {
    case PointerEventType::PointerEnter:
        return "pointer-enter";
    case PointerEventType::PointerExit:
        return "pointer-exit";
    case PointerEventType::PointerDown:
        return "pointer-down";
    case PointerEventType::PointerUp:
        return "pointer-up";
    case PointerEventType::PointerClick:
        return "click";
    }
    return "pointer";
}

bool wants(const GameObject& go, PointerEventType type) {
    for (auto& c : go.components()) {
        auto* h = dynamic_cast<PointerHandler*>(c.get());
        if (h && c->isActiveAndEnabled() && h->wantsPointerEvent(type)) return true;
    }
    return false;
}

} // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

GameObject* EventSystem::handlerFor(GameObject* from, PointerEventType type) const {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (wants(t->gameObject(), type)) return &t->gameObject();
    return nullptr;
}

void EventSystem::execute(GameObject& target, PointerEventType type, const PointerEventData& data) {
    // Collected first as Refs, because a handler may add, remove or destroy components while the
    // list is walked. Each is checked again before its call, so one that an earlier handler
    // destroyed or disabled is skipped.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target.components()) {
        auto* h = dynamic_cast<PointerHandler*>(c.get());
        if (h && c->isActiveAndEnabled() && h->wantsPointerEvent(type)) handlers.emplace_back(c.get());
    }
    for (auto& ref : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Exceptions stop here, so a failing handler does not keep the other handlers or the rest
        // of the routing from running.
        try {
            dynamic_cast<PointerHandler*>(c)->onPointerEvent(type, data);
        } catch (const MisuseError&) {
            // Logged where it happened.
        } catch (const std::exception& e) {
            logError(cat("UI: ", c->typeName(), " on \"", c->gameObject().name(), "\" failed in ",
                         eventName(type), ": ", e.what()));
        } catch (...) {
            logError(cat("UI: ", c->typeName(), " on \"", c->gameObject().name(), "\" failed in ",
                         eventName(type)));
        }
    }
}

GameObject* EventSystem::raycast(Vec2 p) {
    // Laid out first so that the hit test sees changes handlers made just before, such as a panel
    // opened by the pointer-up that precedes a click.
    layout_.run(engine_);
    Graphic* g = layout_.raycast(p);
    return g ? &g->gameObject() : nullptr;
}

bool EventSystem::pointerIsDown(int id) const {
    return pointers_.count(id) > 0;
}

void EventSystem::pointerDown(int id, Vec2 p, int button) {
    // A repeated press of the same id first ends the old one, so that its object gets its
    // pointer-up.
    if (pointers_.count(id)) pointerUp(id, p);
    Pointer ptr;
    ptr.data.pointerId = id;
    ptr.data.button = button;
    ptr.data.position = ptr.data.pressPosition = p;
    GameObject* hit = raycast(p);
    ptr.data.pointerEnter = Ref<GameObject>(hit);
    ptr.data.rawPointerPress = Ref<GameObject>(hit);
    GameObject* down = handlerFor(hit, PointerEventType::PointerDown);
    // An object that takes clicks but not presses still becomes pointerPress, since pointerUp
    // compares the click target with it.
    GameObject* press = down ? down : handlerFor(hit, PointerEventType::PointerClick);
    ptr.data.pointerPress = Ref<GameObject>(press);
    ptr.eligibleForClick = press != nullptr;
    // Stored before the handlers run, so they can already ask for pointerPosition. They are given
    // the local copy, which stays valid if one of them releases the pointer.
    pointers_[id] = ptr;
    if (down) execute(*down, PointerEventType::PointerDown, ptr.data);
}

void EventSystem::pointerUp(int id, Vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer ptr = it->second;
    // Erased before the handlers run: one that calls pointerUp for this id again finds nothing and
    // returns.
    pointers_.erase(it);
    ptr.data.position = p;
    GameObject* press = ptr.data.pointerPress.get();
    if (press) execute(*press, PointerEventType::PointerUp, ptr.data);
    GameObject* hit = raycast(p);
    ptr.data.pointerEnter = Ref<GameObject>(hit);
    GameObject* clickTarget = handlerFor(hit, PointerEventType::PointerClick);
    // Read again, because the pointer-up handlers may have destroyed the object.
    press = ptr.data.pointerPress.get();
    if (press && clickTarget == press && ptr.eligibleForClick)
        execute(*press, PointerEventType::PointerClick, ptr.data);
}

void EventSystem::pointerCancel(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer ptr = it->second;
    pointers_.erase(it);
    // The element still hears the pointer go up, but a cancelled touch never clicks.
    if (GameObject* press = ptr.data.pointerPress.get())
        execute(*press, PointerEventType::PointerUp, ptr.data);
}

bool EventSystem::click(Vec2 p) {
    // Takes the next negative id, away from the mouse's -1 to -3; past -100000 the count restarts
    // at -100.
    int id = nextVirtual_--;
    if (nextVirtual_ < -100000) nextVirtual_ = -100;
    pointerDown(id, p);
    // Asked between press and release, because pointerUp erases the entry.
    bool took = pointers_.count(id) && pointers_[id].data.pointerPress.get() != nullptr;
    pointerUp(id, p);
    return took;
}

bool EventSystem::clickButton(const Button& button) {
    const RectTransform* rt = button.gameObject().getComponent<RectTransform>();
    if (!rt) return false;
    // The click may destroy the button, so it is watched through a Ref. Its count tells whether
    // the click reached it and not something lying above.
    Ref<Button> guard(const_cast<Button*>(&button));
    uint64_t before = button.clickCount();
    click(rt->screenRect().center());
    return guard && guard->clickCount() > before;
}

void EventSystem::queueClick(Vec2 p, int holdFrames) {
    int id = nextVirtual_--;
    queued_.push_back({p, std::max(0, holdFrames), id});
}

void EventSystem::updateHover(Vec2 p, bool present) {
    // The mouse hovers over what the last frame laid out (and drew), unless it has changed since.
    GameObject* hit = nullptr;
    if (present) {
        if (!layout_.current(engine_)) layout_.run(engine_);
        if (Graphic* g = layout_.raycast(p)) hit = &g->gameObject();
    }
    GameObject* now = present ? handlerFor(hit, PointerEventType::PointerEnter) : nullptr;
    GameObject* before = hover_.get();
    if (now == before) return;
    PointerEventData data;
    data.position = p;
    data.pointerEnter = Ref<GameObject>(now);
    hover_ = Ref<GameObject>(now);
    if (before && wants(*before, PointerEventType::PointerExit))
        execute(*before, PointerEventType::PointerExit, data);
    if (now) execute(*now, PointerEventType::PointerEnter, data);
}

void EventSystem::pointerMove(int pointerId, Vec2 screenPoint) {
    if (auto it = pointers_.find(pointerId); it != pointers_.end()) it->second.data.position = screenPoint;
}

std::optional<Vec2> EventSystem::pointerPosition(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return std::nullopt;
    return it->second.data.position;
}

void EventSystem::process() {
    Input& in = Input::of(engine_);
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
        case TouchPhase::Began:
            pointerDown(t.fingerId, t.position);
            break;
        case TouchPhase::Ended:
            pointerUp(t.fingerId, t.position);
            break;
        case TouchPhase::Canceled:
            pointerCancel(t.fingerId);
            break;
        default:
            if (auto it = pointers_.find(t.fingerId); it != pointers_.end())
                it->second.data.position = t.position;
            break;
        }
    }
    // The physical mouse only: a mouse simulated from a touch is already routed as that touch.
    Vec2 mouse = in.mousePosition();
    for (int b = 0; b < 3; ++b) {
        // Buttons 0, 1 and 2 are pointers -1, -2 and -3. The press comes before the release, so a
        // click that starts and ends within one frame still goes through.
        if (in.getRealMouseButtonDown(b)) pointerDown(-1 - b, mouse, b);
        if (in.getRealMouseButtonUp(b)) pointerUp(-1 - b, mouse);
        if (auto it = pointers_.find(-1 - b); it != pointers_.end()) it->second.data.position = mouse;
    }
    if (in.mousePresent() && in.touchCount() == 0) updateHover(mouse, true);
    // Clicks queued by handlers during this pass wait for the next frame.
    size_t count = queued_.size();
    for (size_t i = 0; i < count;) {
        Queued& q = queued_[i];
        // With holdFrames 2 an entry is pressed in this pass, goes from 2 to 1 in the next, and
        // from 1 to 0 with its release in the one after. With 0 it is pressed and released in a
        // single pass.
        if (!q.pressed) {
            q.pressed = true;
            // Copied out before the press, because a handler may queue another click, and growth
            // of the vector would leave q dangling.
            bool hold = q.holdFrames > 0;
            int id = q.pointerId;
            Vec2 p = q.point;
            pointerDown(id, p);
            if (hold) {
                ++i;
                continue;
            }
        } else if (--q.holdFrames > 0) {
            ++i;
            continue;
        }
        int id = queued_[i].pointerId;
        Vec2 p = queued_[i].point;
        queued_.erase(queued_.begin() + long(i));
        // The next entry has moved into slot i, so i stays and the count shrinks; entries added by
        // handlers lie beyond it.
        --count;
        pointerUp(id, p);
    }
}

} // namespace peel
