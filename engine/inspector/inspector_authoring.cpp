// The inspector as an author's tool: edit mode, the author's edits kept for
// saving (members set, objects and components added, removed and moved), and
// taking them back one at a time.
#include <algorithm>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/inspector/inspector.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_edit_writer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_origin.h"

namespace peel {
namespace {

// A transform's members as the file keeps them: the local pose.
std::string localMember(std::string_view path) {
    // A world-space edit is recorded under its local counterpart: setting "position" changes what
    // localPosition holds, and that is what gets saved.
    if (path == "localPosition" || path == "position") return "localPosition";
    if (path == "localEulerAngles" || path == "eulerAngles") return "localEulerAngles";
    if (path == "localScale") return "localScale";
    // Other members, such as lossyScale, have no counterpart, and the empty result makes
    // noteMember() drop them.
    return "";
}

bool fromFile(const SceneOrigin& o, ObjectId id) {
    return o.nodes.count(id) || o.components.count(id) || o.madeBy.count(id);
}

// Made by a template instance, and not the instance's own root.
bool insideInstance(const SceneOrigin& o, ObjectId id) {
    auto it = o.madeBy.find(id);
    // The instance's root is left out because the scene places it, so it can be moved or removed
    // here, unlike the objects inside.
    return it != o.madeBy.end() && o.instances[size_t(it->second)].root != id;
}

// The result tells removeObject() and removeComponent() whether the id was the author's own
// addition or something else.
bool removeId(std::vector<ObjectId>& ids, ObjectId id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    return true;
}

} // namespace

// A reload can put another origin in place, so the pointer is not kept across one: reloadText()
// and the undo steps ask for it again. It is null without a scene manager or an author's origin.
SceneOrigin* Inspector::authorOrigin() const {
    auto* scenes = engine_.find<SceneManager>();
    return scenes ? scenes->authorSceneOrigin().get() : nullptr;
}

int Inspector::unsavedEdits() const {
    SceneOrigin* o = authorOrigin();
    return o ? o->edits.unsaved : 0;
}

void Inspector::markSaved() {
    // The file now holds the loaded text with every edit so far; a later save
    // writes them all again, with what comes after.
    if (SceneOrigin* o = authorOrigin()) o->edits.unsaved = 0;
}

void Inspector::pushUndo(UndoStep step) {
    if (SceneOrigin* o = authorOrigin()) ++o->edits.unsaved;
    // A drag sends a value every frame: one step takes it all back.
    if (!step.path.empty() && !undo_.empty() && undo_.back().target == step.target &&
        undo_.back().path == step.path)
        return;
    undo_.push_back(std::move(step));
    // At most 200 steps are kept; the 201st pushes out the oldest.
    if (undo_.size() > 200) undo_.erase(undo_.begin());
}

void Inspector::noteMember(Object& target, std::string_view path, std::optional<Value> before,
                           const FieldContext& ctx) {
    SceneOrigin* o = authorOrigin();
    // A scene without an origin gets neither a record nor an undo step.
    if (!o) return;
    ObjectId owner = target.id();
    std::string recorded(path);
    if (auto* t = dynamic_cast<Transform*>(&target)) {
        // Whether a transform belongs to the file is judged by its object's id, but the edit
        // itself is filed under the transform's own id.
        owner = t->gameObject().id();
        recorded = localMember(path);
        if (recorded.empty()) return;
    }
    // What the game made is not the file's: its edits are taken back, never saved.
    bool saved = fromFile(*o, owner) || fromFile(*o, target.id());
    bool known = true;
    if (saved) {
        auto& paths = o->edits.members[target.id()];
        // This must be asked before the edit is noted on the next line, which would make it true
        // in every case. It tells undo whether this step was the first to record the member:
        // undoing a first set of "speed" withdraws the record, undoing a later one leaves it.
        known = std::find(paths.begin(), paths.end(), recorded) != paths.end();
        o->edits.noteMember(target.id(), recorded);
    }
    if (!before) return;
    Ref<Object> handle(&target);
    std::string editPath(path);
    ObjectId id = target.id();
    UndoStep step;
    step.what = "set " + editPath;
    step.target = id;
    step.path = editPath;
    // The step may run long after the edit, so it holds the object through a Ref and checks it,
    // and keeps its own copies of everything else.
    step.revert = [this, handle, editPath, recorded, known, id, value = *before, ctx]() {
        Object* t = handle.get();
        if (!t) return InspectorEdit::refused("what was changed is gone");
        InspectorEdit back =
            editPath == "enabled" && dynamic_cast<Component*>(t)
                ? (static_cast<Component*>(t)->setEnabled(*value.as<bool>()), InspectorEdit{})
                : editField(*t, editPath, value, ctx);
        if (back && !known)
            if (SceneOrigin* o = authorOrigin()) {
                auto it = o->edits.members.find(id);
                if (it != o->edits.members.end()) {
                    // An object with no recorded member left is dropped from the map, so it no
                    // longer counts as edited.
                    std::erase(it->second, recorded);
                    if (it->second.empty()) o->edits.members.erase(it);
                }
            }
        return back;
    };
    pushUndo(std::move(step));
}

InspectorEdit Inspector::undo() {
    if (undo_.empty()) return InspectorEdit::refused("there is nothing to undo");
    // The step is moved out and popped before it runs, because taking back a removal goes through
    // reloadText(), which clears undo_ and would destroy the function while it executes. A step
    // that refuses is therefore used up too.
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    InspectorEdit done = step.revert();
    if (done) {
        // A save sets the count to 0 but leaves the undo steps, so undoing after a save must not
        // take it below zero.
        if (SceneOrigin* o = authorOrigin(); o && o->edits.unsaved > 0) --o->edits.unsaved;
        logInfo(cat("Inspector: undid ", step.what));
    }
    return done;
}

// ---------------------------------------------------------------------------
// Structure

std::vector<std::string> Inspector::addableComponentTypes() {
    std::vector<std::string> names;
    // Leaves out what cannot be made on its own, and Transform, which every object has already.
    // addComponent() tests the same conditions and has to agree with this list.
    for (const TypeInfo* t : TypeRegistry::all())
        if (t->isComponent && !t->isAbstract && t->createComponent && t != &TypeRegistry::of<Transform>())
            names.push_back(t->name);
    std::sort(names.begin(), names.end());
    return names;
}

InspectorEdit Inspector::addObject(GameObject* parent, const std::string& name) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    // A parent must have its own node in the origin; objects inside a template instance have none
    // the author can add to.
    if (parent && !o->nodes.count(parent->id()))
        return InspectorEdit::refused(parent->name() +
                                      " is not an object of the file (a template's objects take children in "
                                      "their template)");
    GameObject& made = engine_.scene().createObject(name.empty() ? "GameObject" : name,
                                                    parent ? &parent->transform() : nullptr);
    ObjectId id = made.id();
    // The node makes the new object count as one of the file's, so that later edits to it are
    // recorded and it can be moved, removed or given children and components like the rest.
    o->nodes[id] = SceneOrigin::Node{};
    o->edits.added.push_back(id);
    select(&made);
    UndoStep step;
    step.what = "add " + made.name();
    step.target = id;
    // Resolves the id when it runs, since the object may be gone by then; the origin's entries are
    // taken out either way.
    step.revert = [this, id]() {
        if (auto* go = dynamic_cast<GameObject*>(ObjectTable::resolve(id)))
            engine_.scene().destroyImmediate(*go);
        if (SceneOrigin* o = authorOrigin()) {
            removeId(o->edits.added, id);
            o->nodes.erase(id);
        }
        return InspectorEdit{};
    };
    pushUndo(std::move(step));
    return {};
}

InspectorEdit Inspector::addComponent(GameObject& object, std::string_view typeName) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    auto node = o->nodes.find(object.id());
    // A node with an instance index of 0 or more stands for a template instance, and its
    // components are refused here.
    if (node == o->nodes.end() || node->second.instance >= 0)
        return InspectorEdit::refused(object.name() +
                                      ": a template's objects get their components in the template");
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type || !type->isComponent || type->isAbstract || !type->createComponent ||
        type == &TypeRegistry::of<Transform>())
        return InspectorEdit::refused("\"" + std::string(typeName) +
                                      "\" is not a component type that can be added");
    Component* made = nullptr;
    // The origin is changed only after the component exists, so a constructor that throws leaves
    // no entry behind.
    try {
        made = &object.addComponent(*type);
    } catch (const std::exception& e) {
        return InspectorEdit::refused(std::string("it could not be added: ") + e.what());
    }
    ObjectId id = made->id(), owner = object.id();
    // An added component is entered in three places: the origin's components, its object's list
    // and the author's additions. The undo step has to clear all three, and looks the object's
    // node up again because the iterator may no longer be valid.
    o->components[id] = SceneOrigin::ComponentNode{};
    node->second.components.push_back(id);
    o->edits.componentsAdded.push_back(id);
    UndoStep step;
    step.what = "add " + type->name;
    step.target = id;
    step.revert = [this, id, owner]() {
        if (auto* c = dynamic_cast<Component*>(ObjectTable::resolve(id)))
            engine_.scene().destroyImmediate(*c);
        if (SceneOrigin* o = authorOrigin()) {
            removeId(o->edits.componentsAdded, id);
            o->components.erase(id);
            if (auto n = o->nodes.find(owner); n != o->nodes.end()) removeId(n->second.components, id);
        }
        return InspectorEdit{};
    };
    pushUndo(std::move(step));
    return {};
}

// A removal is taken back by making the scene again from the text as it stood
// before (edit mode only: in play that would start the game over).
void Inspector::pushRemovalUndo(const std::string& what, ObjectId id, const SceneWriteResult& before) {
    UndoStep step;
    step.what = what;
    step.target = id;
    // Keeps the whole scene text in the step. If that text could not be written, an empty one is
    // kept instead and the undo is refused.
    step.revert = [this, text = before.ok() ? before.text : std::string()]() {
        if (!editing_ || text.empty())
            return InspectorEdit::refused("a removal is taken back only in edit mode (Stop, then undo)");
        return reloadText(text);
    };
    pushUndo(std::move(step));
}

InspectorEdit Inspector::removeComponent(Component& component) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    if (dynamic_cast<Transform*>(&component))
        return InspectorEdit::refused("every object keeps its Transform");
    // The id and the name are read now because the component is destroyed before the undo step is
    // pushed.
    ObjectId id = component.id();
    if (o->madeBy.count(id))
        return InspectorEdit::refused(
            "a template's components are taken out in the template (disable it here)");
    std::string what = "remove " + (component.type() ? component.type()->name : std::string("component"));
    bool authors = removeId(o->edits.componentsAdded, id);
    SceneWriteResult before = writeAuthorEdits(engine_.scene(), *o);
    if (authors) {
        o->components.erase(id);
        if (auto n = o->nodes.find(component.gameObject().id()); n != o->nodes.end())
            removeId(n->second.components, id);
    } else if (o->components.count(id)) {
        // Only a component the file holds needs a removal mark. One that the game made is in
        // neither list and is simply destroyed.
        o->edits.componentsRemoved.insert(id);
    }
    engine_.scene().destroyImmediate(component);
    pushRemovalUndo(what, id, before);
    return {};
}

InspectorEdit Inspector::removeObject(GameObject& object) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    ObjectId id = object.id();
    if (insideInstance(*o, id))
        return InspectorEdit::refused(
            object.name() + " is made by its template: take it out there, or make it inactive here");
    if (!o->nodes.count(id)) return InspectorEdit::refused(object.name() + " was made while playing");
    std::string what = "remove " + object.name();
    // The text must be written before the edits change, so that it still has the object and undo
    // can bring it back.
    SceneWriteResult before = writeAuthorEdits(engine_.scene(), *o);
    // An object the author added is not in the loaded text, so forgetting it is enough; one from
    // the file has to be marked as removed.
    if (removeId(o->edits.added, id))
        o->nodes.erase(id);
    else
        o->edits.removed.insert(id);
    o->edits.moved.erase(id);
    // Objects of the file moved in below it go with it, from wherever the text has them.
    std::function<void(Transform&)> below = [&](Transform& t) {
        for (Transform* c : t.children()) {
            ObjectId child = c->gameObject().id();
            // Such an object still stands at its old place in the text. If a crate was moved under
            // a box and the box is removed, the crate must be marked removed too, or the next load
            // would bring it back where it was.
            if (o->edits.moved.erase(child)) o->edits.removed.insert(child);
            below(*c);
        }
    };
    below(object.transform());
    if (selected() == &object) select(nullptr);
    // Comes after the walk above, which needs the children to be there still.
    engine_.scene().destroyImmediate(object);
    pushRemovalUndo(what, id, before);
    return {};
}

InspectorEdit Inspector::moveObject(GameObject& object, GameObject* parent, int index) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    ObjectId id = object.id();
    if (!o->nodes.count(id))
        return InspectorEdit::refused(object.name() + (insideInstance(*o, id) ? " is placed by its template"
                                                                              : " was made while playing"));
    if (parent && !o->nodes.count(parent->id()))
        return InspectorEdit::refused(parent->name() + " is not an object of the file");
    // Climbs from the new parent to its root, so it refuses the object itself as well as anything
    // below it. A move to the root level has nothing to check.
    for (Transform* t = parent ? &parent->transform() : nullptr; t; t = t->parent())
        if (t == &object.transform()) return InspectorEdit::refused("an object cannot go under itself");
    Transform* oldParent = object.transform().parent();
    // The index counts among the old siblings, so it has to be read before the parent changes.
    int oldIndex = object.transform().siblingIndex();
    Ref<GameObject> oldParentObject(oldParent ? &oldParent->gameObject() : nullptr);
    // An empty Ref could mean either that the object was a root or that its parent has since been
    // destroyed. This flag tells them apart, so undo does not turn a child into a root by mistake.
    bool hadOldParent = oldParent != nullptr;
    object.transform().setParent(parent ? &parent->transform() : nullptr, false);
    if (index >= 0) object.transform().setSiblingIndex(index);
    // Undo clears the moved mark only if this move set it. After two moves, undoing the second
    // keeps the mark, because the object is still away from its place in the file; undoing the
    // first clears it.
    bool wasMoved = o->edits.moved.count(id) != 0;
    bool authors = std::find(o->edits.added.begin(), o->edits.added.end(), id) != o->edits.added.end();
    if (!authors) o->edits.moved.insert(id);
    Ref<GameObject> handle(&object);
    UndoStep step;
    step.what = "move " + object.name();
    step.target = id;
    step.revert = [this, handle, oldParentObject, hadOldParent, oldIndex, wasMoved, id]() {
        GameObject* go = handle.get();
        if (!go) return InspectorEdit::refused("the object is gone");
        if (hadOldParent && !oldParentObject) return InspectorEdit::refused("its old parent is gone");
        go->transform().setParent(oldParentObject ? &oldParentObject->transform() : nullptr, false);
        // The old index means something only among the old parent's children, so the parent is set
        // back first.
        go->transform().setSiblingIndex(oldIndex);
        if (!wasMoved)
            if (SceneOrigin* o = authorOrigin()) o->edits.moved.erase(id);
        return InspectorEdit{};
    };
    pushUndo(std::move(step));
    return {};
}

// ---------------------------------------------------------------------------
// Edit mode

void Inspector::beginEditing() {
    editing_ = true;
    // The hold goes with edit mode; reload() sets the two together in the same way.
    engine_.setHeld(true);
}

InspectorEdit Inspector::reloadText(const std::string& text) {
    auto* scenes = engine_.find<SceneManager>();
    SceneOrigin* o = authorOrigin();
    if (!scenes || !o) return InspectorEdit::refused("the scene was not loaded from a file");
    // The reload brings a fresh origin, so the count is carried over by hand: the edits are in the
    // new scene but still not in the file.
    int unsaved = o->edits.unsaved;
    // The selected object is made anew by the reload, so it is remembered by its names from the
    // root down, such as "Room/Table/Cup". With siblings of the same name, another of them may end
    // up selected.
    std::string path;
    if (GameObject* go = selected()) {
        path = go->name();
        for (Transform* t = go->transform().parent(); t; t = t->parent())
            path = t->gameObject().name() + "/" + path;
    }
    // A text that does not load returns here, before the undo steps are cleared.
    if (!scenes->reloadFromText(engine_, text)) {
        std::string why = scenes->lastErrors().empty() ? "it does not load" : scenes->lastErrors().front();
        return InspectorEdit::refused(why);
    }
    // The text now holds the edits so far; those are not taken back one by one.
    undo_.clear();
    if (SceneOrigin* fresh = authorOrigin()) fresh->edits.unsaved = unsaved;
    // If the new scene has no object at that path, findByPath() gives null and the selection is
    // cleared.
    select(path.empty() ? nullptr : findByPath(path));
    return {};
}

InspectorEdit Inspector::reload(bool play) {
    SceneOrigin* o = authorOrigin();
    if (!o) return InspectorEdit::refused("the scene was not loaded from a file");
    SceneWriteResult text = writeAuthorEdits(engine_.scene(), *o);
    if (!text.ok()) return InspectorEdit::refused(text.errors.front());
    // The mode and the hold change only after the load succeeds, so a refused play() stays in edit
    // mode and a refused stop() goes on playing.
    if (InspectorEdit done = reloadText(text.text); !done) return done;
    editing_ = !play;
    engine_.setHeld(!play);
    return {};
}

InspectorEdit Inspector::revert() {
    SceneOrigin* o = authorOrigin();
    if (!o || o->file.empty()) return InspectorEdit::refused("the scene was not loaded from a file");
    std::string why;
    auto text = readRegularFile(o->file, why);
    if (!text) return InspectorEdit::refused(displayPath(o->file) + ": " + why);
    // Reads the file itself and not writeAuthorEdits(), which is how the unsaved edits are
    // dropped. reloadText() also clears the undo steps, and editing_ is left as it was.
    if (InspectorEdit done = reloadText(*text); !done) return done;
    // reloadText() has just carried the old count over, but this text holds no unsaved edits, so
    // it is set back to 0.
    if (SceneOrigin* fresh = authorOrigin()) fresh->edits.unsaved = 0;
    return {};
}

InspectorEdit Inspector::play() {
    // A second play() would start the running game over, so it is refused; stop() has the matching
    // check.
    if (!editing_) return InspectorEdit::refused("the scene is playing already");
    return reload(true);
}

InspectorEdit Inspector::stop() {
    if (editing_) return InspectorEdit::refused("the scene is not playing");
    return reload(false);
}

} // namespace peel
