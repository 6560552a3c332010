/*
 * Shows the scene and the selected object as rows, and carries edits made on those rows back to
 * the live objects. groups() asks group() for the object and then its components; group() reads
 * members through the type registry with the FieldContext from context(), which carries the hold
 * state and the lock test. set() and setEnabled() change the object first and then hand the old
 * value to noteMember(), which records the edit for saving and undo. Locks and expanded rows are
 * kept by object id, apart from the objects themselves. Both kinds of save go through writeOut(),
 * which needs a scene that came from a file.
 */
#include "engine/inspector/inspector.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/inspector/object_picker.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_edit_writer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_origin.h"

namespace peel {
namespace {

bool containsNoCase(std::string_view text, std::string_view part) {
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // std::tolower is defined only for unsigned char values and EOF, and a plain char may be
        // negative for bytes above 127, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Rows carry their full path, so the whole path is passed down at each level. For "stats/speed"
// the row "stats" is entered because a '/' follows the prefix, while a row "sta" is skipped. The
// result points into `rows`, which must outlive it.
const FieldRow* rowAt(const std::vector<FieldRow>& rows, std::string_view path) {
    for (auto& r : rows) {
        if (r.path == path) return &r;
        if (path.size() > r.path.size() && path.substr(0, r.path.size()) == r.path &&
            path[r.path.size()] == '/')
            if (const FieldRow* inner = rowAt(r.children, path)) return inner;
    }
    return nullptr;
}

std::string describe(const Object& target) {
    // The registry type may be null, so a component without one is still named in messages.
    if (auto* c = dynamic_cast<const Component*>(&target))
        return c->gameObject().name() + ": " + (c->type() ? c->type()->name : "component");
    if (auto* go = dynamic_cast<const GameObject*>(&target)) return go->name();
    return "object";
}

} // namespace

Inspector::Inspector(Engine& engine) : engine_(engine) {}

// The engine and the physics world may hold pointers to timeline_ and physics_, which die with
// this object, so they are detached here.
Inspector::~Inspector() {
    watch(false);
}

void Inspector::watch(bool on) {
    if (on == watching_) return;
    watching_ = on;
    // When switching off, the probe is cleared only if it is still this inspector's own; one set
    // by somebody else in the meantime stays. The physics record below follows the same rule.
    if (on || engine_.frameProbe() == &timeline_) engine_.setFrameProbe(on ? &timeline_ : nullptr);
    if (PhysicsWorld* world = physicsWorldOf(engine_))
        if (on || world->debugRecord() == &physics_) world->setDebugRecord(on ? &physics_ : nullptr);
    // Each watch starts with an empty timeline, so frames from an earlier one do not mix with the
    // new.
    if (on) timeline_.clear();
}

// ---------------------------------------------------------------------------
// Selection and hierarchy

void Inspector::select(GameObject* object) {
    selected_ = Ref<GameObject>(object);
    if (!object) return;
    // Opens the ancestors so that hierarchy() reaches the object's row. The object itself is not
    // opened.
    for (Transform* t = object->transform().parent(); t; t = t->parent())
        expanded_.insert(t->gameObject().id());
}

GameObject* Inspector::selected() const {
    return selected_.get();
}

bool Inspector::selectAt(Vec2 point, Vec2 screen) {
    Camera* camera = Camera::main(engine_.scene());
    if (!camera) {
        // Without a main camera the first one found is used; only a scene with no camera gives up
        // here.
        auto all = Camera::all(engine_.scene());
        if (all.empty()) return false;
        camera = all.front();
    }
    GameObject* hit = pickObject(engine_, *camera, point, screen);
    if (hit) select(hit);
    return hit != nullptr;
}

GameObject* Inspector::findByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    // With no slash, find() gives npos and substr takes the whole text, so a lone name is matched
    // against the roots.
    std::string_view first = path.substr(0, slash);
    for (Transform* root : engine_.scene().roots()) {
        // Roots may share a name, so a failed search goes on to the next: for "A/B" with two roots
        // called A, the second is used when the first has no B.
        if (root->gameObject().name() != first) continue;
        if (slash == std::string_view::npos) return &root->gameObject();
        if (Transform* t = root->find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

std::vector<HierarchyRow> Inspector::hierarchy(std::string_view search) const {
    std::vector<HierarchyRow> out;
    // Whether the object or one below it holds the search text.
    std::function<bool(const Transform&)> leadsToMatch = [&](const Transform& t) {
        if (containsNoCase(t.gameObject().name(), search)) return true;
        for (Transform* c : t.children())
            if (leadsToMatch(*c)) return true;
        return false;
    };
    // Emits a parent before its children, which gives the pre-order the rows need. While
    // searching, a branch without a match is cut before its row is made.
    std::function<void(Transform&, int)> walk = [&](Transform& t, int depth) {
        GameObject& go = t.gameObject();
        bool searching = !search.empty();
        if (searching && !leadsToMatch(t)) return;
        HierarchyRow row;
        row.object = &go;
        row.depth = depth;
        row.hasChildren = !t.children().empty();
        // A search opens the rows it shows without touching expanded_, so the tree returns to its
        // former shape when the search text is cleared.
        row.expanded = searching || expanded_.count(go.id());
        row.match = !searching || containsNoCase(go.name(), search);
        out.push_back(row);
        if (row.expanded)
            for (Transform* c : t.children())
                walk(*c, depth + 1);
    };
    for (Transform* root : engine_.scene().roots())
        walk(*root, 0);
    return out;
}

void Inspector::setExpanded(const GameObject& object, bool expanded) {
    if (expanded)
        expanded_.insert(object.id());
    else
        expanded_.erase(object.id());
}

// ---------------------------------------------------------------------------
// Members

FieldContext Inspector::context() const {
    FieldContext c;
    // The hold state is copied as it is now, while the lock test below looks in locks_ each time
    // it is called. That test captures this, so a context must not outlive the inspector.
    c.held = engine_.held();
    c.locked = [this](const Object& target, std::string_view path) { return locked(target, path); };
    return c;
}

std::vector<MemberGroup> Inspector::groups() const {
    std::vector<MemberGroup> out;
    GameObject* go = selected();
    if (!go) return out;
    out.push_back(group(*go));
    for (auto& c : go->components())
        out.push_back(group(*c));
    return out;
}

MemberGroup Inspector::group(Object& target) const {
    MemberGroup g;
    g.target = Ref<Object>(&target);
    FieldContext ctx = context();
    const TypeInfo* type = typeOf(target);
    // Transform is tested before Component because it is itself a component and would otherwise
    // take the general branch.
    if (auto* go = dynamic_cast<GameObject*>(&target)) {
        g.title = "GameObject";
        g.rows = memberRows(*go, {"name", "tag", "layer", "activeSelf"}, ctx);
    } else if (auto* t = dynamic_cast<Transform*>(&target)) {
        g.title = "Transform";
        g.rows = memberRows(*t, {"localPosition", "localEulerAngles", "localScale"}, ctx);
        // World-space values go among the properties, apart from the local ones, which are what
        // the file keeps.
        g.properties = memberRows(*t, {"position", "eulerAngles", "lossyScale"}, ctx);
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        g.title = type ? type->name : "Component";
        g.component = true;
        g.enabled = c->enabled();
        g.rows = fieldRows(*c, ctx);
        g.properties = propertyRows(*c, ctx, &TypeRegistry::of<Component>());
    }
    // Walks from the object's own type up through its bases, so an operation name found at two
    // levels gives one button, placed where the most derived type has it.
    for (const TypeInfo* t = type; t; t = t->base)
        for (auto& op : t->operations)
            if (op.parameters.empty() &&
                std::find(g.buttons.begin(), g.buttons.end(), op.name) == g.buttons.end())
                g.buttons.push_back(op.name);
    g.note = saveNote(target);
    return g;
}

// Gives an empty text when there is nothing to warn of, and also when the scene has no origin to
// compare with.
std::string Inspector::saveNote(const Object& target) const {
    auto* scenes = engine_.find<SceneManager>();
    auto origin = scenes ? scenes->activeSceneOrigin() : nullptr;
    if (!origin) return "";
    ObjectId id = target.id();
    // A transform is looked up under its object's id, as noteMember() does when it decides whether
    // an edit belongs to the file.
    if (auto* t = dynamic_cast<const Transform*>(&target)) id = t->gameObject().id();
    if (auto it = origin->madeBy.find(id); it != origin->madeBy.end()) {
        const SceneOrigin::Instance& in = origin->instances[size_t(it->second)];
        // at() throws for an absent key, so each id in madeBy must also be in keyOf of the
        // instance it points to.
        const std::string& key = in.keyOf.at(id);
        if (!key.empty() && key[0] == '#' && id != in.root)
            return "has no id in " + in.templatePath + ": changes to it are not saved";
        return "";
    }
    if (origin->nodes.count(id) || origin->components.count(id)) return "";
    // The ids differ only for a transform, whose id was swapped for its object's above, so a
    // transform falls through to the last message.
    if (auto* c = dynamic_cast<const Component*>(&target); c && id == c->id())
        return origin->nodes.count(c->gameObject().id()) || origin->madeBy.count(c->gameObject().id())
                   ? "added while playing: not saved"
                   : "made while playing: not saved";
    return "made while playing: not saved";
}

InspectorEdit Inspector::set(Object& target, std::string_view path, const Value& value) {
    FieldContext ctx = context();
    MemberGroup g = group(target);
    const FieldRow* row = rowAt(g.rows, path);
    if (!row) row = rowAt(g.properties, path);
    // The old value has to be copied before editField() runs. A path with no row leaves it empty,
    // and noteMember() then makes no undo step.
    std::optional<Value> before;
    if (row) before = row->value;
    InspectorEdit edit = editField(target, path, value, ctx);
    if (edit) noteMember(target, path, std::move(before), ctx);
    return edit;
}

InspectorEdit Inspector::setEnabled(Component& component, bool enabled) {
    if (dynamic_cast<Transform*>(&component)) return InspectorEdit::refused("a transform is always enabled");
    bool before = component.enabled();
    component.setEnabled(enabled);
    // Setting the flag to what it already was leaves no undo step. The path "enabled" is the one
    // the undo step recognizes to call setEnabled() instead of editField().
    if (before != enabled) noteMember(component, "enabled", Value(before), context());
    return {};
}

void Inspector::setLocked(const Object& target, std::string_view path, bool on) {
    if (!on) {
        if (auto it = locks_.find(target.id()); it != locks_.end()) {
            // Only the exact path is unlocked: taking "stats/speed" out leaves a lock on "stats"
            // in force, and that still covers it.
            if (auto p = it->second.find(path); p != it->second.end()) it->second.erase(p);
        }
        return;
    }
    const FieldRow* row = nullptr;
    std::vector<FieldRow> rows = fieldRows(target, context());
    row = rowAt(rows, path);
    // A path with no field row, or one whose row is not lockable, is ignored without a message.
    if (row && row->lockable) locks_[target.id()].emplace(path);
}

// A lock covers everything below its path: "stats" locks "stats/speed" but not "statsMax", since a
// '/' must follow the prefix.
bool Inspector::locked(const Object& target, std::string_view path) const {
    auto it = locks_.find(target.id());
    if (it == locks_.end()) return false;
    for (const std::string& lockedPath : it->second) {
        if (path == lockedPath) return true;
        if (path.size() > lockedPath.size() && path.substr(0, lockedPath.size()) == lockedPath &&
            path[lockedPath.size()] == '/')
            return true;
    }
    return false;
}

InspectorEdit Inspector::press(Object& target, std::string_view name) {
    const TypeInfo* type = typeOf(target);
    const OperationInfo* op = type ? type->findOperation(name) : nullptr;
    if (!op)
        return InspectorEdit::refused(describe(target) + " has no operation \"" + std::string(name) + "\"");
    if (!op->parameters.empty()) return InspectorEdit::refused(std::string(name) + " takes arguments");
    // An operation may throw anything, so both kinds of exception become a logged refusal instead
    // of unwinding into the caller. What it changed before throwing stays changed.
    try {
        op->call(&target, {});
    } catch (const std::exception& e) {
        logError(cat("Inspector: ", describe(target), ".", name, " failed: ", e.what()));
        return InspectorEdit::refused(std::string("it failed: ") + e.what());
    } catch (...) {
        logError(cat("Inspector: ", describe(target), ".", name, " failed"));
        return InspectorEdit::refused("it failed");
    }
    return {};
}

// ---------------------------------------------------------------------------
// Time

bool Inspector::paused() const {
    return engine_.held();
}

void Inspector::setPaused(bool paused) {
    engine_.setHeld(paused);
}

void Inspector::stepFrame() {
    // Holding first means that a step asked for in a running game also pauses it.
    engine_.setHeld(true);
    engine_.stepOneFrame();
}

void Inspector::stepFixedStep() {
    engine_.setHeld(true);
    engine_.stepOneFixedStep();
}

float Inspector::timeScale() const {
    return engine_.time().timeScale;
}

InspectorEdit Inspector::setTimeScale(float scale) {
    // NaN would pass both comparisons, so the finite test is needed as well.
    if (!std::isfinite(scale) || scale < 0 || scale > 100)
        return InspectorEdit::refused("a time scale is from 0 (frozen) to 100");
    engine_.time().timeScale = scale;
    return {};
}

// ---------------------------------------------------------------------------
// Drawing and saving

const std::vector<DebugLine>& Inspector::debugLines() {
    // The caller gets a reference to lines_, which is refilled here, so the lines hold only until
    // the next call.
    lines_.clear();
    // The selection's boxes first, so the physics' lines are drawn over them.
    if (GameObject* go = selected())
        for (Renderer* r : go->getComponentsInChildren<Renderer>()) {
            Bounds b = r->bounds();
            addBox(lines_, b.center, math::Identity, b.extents, debugColors::selection);
        }
    // The physics record is passed on only while watching, since otherwise the world does not fill
    // it for this inspector.
    collectDebugLines(engine_.scene(), watching_ ? &physics_ : nullptr, engine_.time().frameCount, drawing,
                      lines_);
    return lines_;
}

std::filesystem::path Inspector::sceneFile() const {
    auto* scenes = engine_.find<SceneManager>();
    auto origin = scenes ? scenes->activeSceneOrigin() : nullptr;
    return origin ? origin->file : std::filesystem::path();
}

SceneWriteResult Inspector::save(const std::filesystem::path& file) {
    return writeOut(file, false);
}

SceneWriteResult Inspector::saveLiveState(const std::filesystem::path& file) {
    return writeOut(file, true);
}

SceneWriteResult Inspector::writeOut(const std::filesystem::path& file, bool liveState) {
    SceneWriteResult result;
    SceneOrigin* origin = authorOrigin();
    // An empty argument means the scene's own file. Without an origin the save fails even when a
    // file is named, because both writers work from the origin.
    std::filesystem::path target = file.empty() && origin ? origin->file : file;
    if (!origin || target.empty()) {
        static const std::string nowhere =
            "Inspector: the scene was not loaded from a file, so there is nowhere to save it";
        result.errors.push_back(nowhere);
    } else if (liveState) {
        result = saveScene(engine_.scene(), *origin, target);
    } else {
        result = saveAuthorEdits(engine_.scene(), *origin, target);
    }
    for (auto& e : result.errors)
        logError(e);
    // Only an author's save into the scene's own file resets the unsaved count. A copy elsewhere
    // or a save of the live state leaves it, as the scene's file still lacks the edits.
    if (result.ok()) {
        logInfo(
            cat("Inspector: saved ", liveState ? "the live scene" : "the scene", " to ", target.string()));
        for (auto& n : result.notes)
            logWarning(cat("Inspector: ", n));
        // What was written is now the text the author's edits are made in.
        if (!liveState && target == origin->file) markSaved();
    }
    return result;
}

} // namespace peel
