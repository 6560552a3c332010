/*
 * Replays recorded edits on a tree of the scene's loaded text and turns that tree back into text.
 * writeAuthorEdits runs an EditWriter up to twice with one shared ScenePieceWriter, which supplies
 * the JSON of new or changed values and collects ids that references need. Each EditWriter reads
 * the tree afresh, ties object ids to text nodes, then takes entries out, puts entries in, sets
 * members and adds ids, in that order. Places in the old text come from the origin's pointers,
 * while sibling order comes from the live scene. Text written without errors is checked before
 * saveAuthorEdits passes the result on to replace the file.
 */
#include "engine/scene/scene_edit_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_text_tree.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_origin.h"

namespace peel {

namespace fs = std::filesystem;

namespace {

// Null for a zero id, for an id that no longer resolves, and for an object of another type.
template <class T> T* live(ObjectId id) {
    return id ? dynamic_cast<T*>(ObjectTable::resolve(id)) : nullptr;
}

// "size/x" gives {"size", "x"} and "size" gives {"size"}. Even an empty path gives one empty part,
// so callers may use front() without a test.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return out;
        start = slash + 1;
    }
}

// An object's or transform's member as the file names it.
std::string fileKey(const std::string& member) {
    if (member == "activeSelf") return "active";
    if (member == "localPosition") return "position";
    if (member == "localEulerAngles") return "rotation";
    if (member == "localScale") return "scale";
    return member;
}

// The '/' after the prefix is required: "/objects/10" is not inside "/objects/1", but
// "/objects/1/children/0" is. A pointer is not inside itself.
bool isInside(const std::string& pointer, const std::vector<std::string>& outer) {
    for (auto& o : outer)
        if (pointer.size() > o.size() && pointer.compare(0, o.size(), o) == 0 && pointer[o.size()] == '/')
            return true;
    return false;
}

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
// throw.
std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Good for one call of write(): the maps, sets and notes are filled along the way and not reset,
// so each pass needs a new instance.
class EditWriter {
public:
    EditWriter(Scene& scene, const SceneOrigin& o, ScenePieceWriter& pieces)
        : scene_(scene), o_(o), e_(o.edits), pieces_(pieces) {}

    // The text with the edits, or nothing (with errors).
    std::optional<std::string> write(std::vector<std::string>& errors) {
        auto tree = JsonTextTree::read(o_.text);
        if (!tree || !tree->root || !tree->root->member("objects")) {
            errors.push_back(o_.fileName + ": the text it was loaded from cannot be read back");
            return std::nullopt;
        }
        // Points into a local of this function, as do the node pointers in the maps below. None of
        // them may be used once write() has returned.
        tree_ = &*tree;
        // All pointers are resolved before the first change. They hold array indices, so taking
        // out "/objects/0" would make "/objects/1" name a different entry.
        for (auto& [id, n] : o_.nodes)
            if (!n.pointer.empty())
                if (JsonTextNode* t = tree->at(n.pointer)) nodeText_[id] = t;
        for (auto& [id, c] : o_.components)
            if (!c.pointer.empty())
                if (JsonTextNode* t = tree->at(c.pointer)) componentText_[id] = t;

        for (auto& [id, t] : nodeText_)
            idOfText_[t] = id;
        // The order matters. Moved entries are taken out first, so that an object moved away from
        // a removed parent is not destroyed with the parent's text. Objects are placed before
        // components and members are written, because those steps look up text nodes by id.
        // Emptied arrays are dropped last, since a later step may have filled them again.
        detachMoved();
        removeObjects();
        removeComponents();
        placeObjects();
        addComponents();
        setMembers();
        giveIds();
        dropEmptied();
        return tree->write();
    }

private:
    Scene& scene_;
    const SceneOrigin& o_;
    const AuthorEdits& e_;
    ScenePieceWriter& pieces_;
    JsonTextTree* tree_ = nullptr;
    // These pointers do not own their nodes. An entry taken out for a move is owned by detached_
    // until it is adopted again; any other node belongs to the tree.
    std::unordered_map<ObjectId, JsonTextNode*> nodeText_, componentText_;
    std::unordered_map<ObjectId, std::unique_ptr<JsonTextNode>> detached_;
    std::unordered_set<ObjectId> addedSet_, componentsAddedSet_;
    std::vector<std::string> notes_;

    bool authorAdded(const GameObject& go) const { return addedSet_.count(go.id()) != 0; }

    // Takes a value out of its array. An array left empty goes with its key
    // once everything is in place (unless something was put in it again).
    std::unique_ptr<JsonTextNode> takeOut(JsonTextNode& node) {
        JsonTextNode* array = node.parent();
        if (!array) return nullptr;
        auto taken = array->take(array->indexOf(&node));
        JsonTextNode* owner = array->parent();
        // The root has no parent, so the required top-level "objects" array is never noted for
        // removal, even when its last entry leaves. Arrays whose owner is not a known scene object
        // are left alone too.
        if (array->size() == 0 && owner && owner->isObject() && owner->parent())
            if (auto it = idOfText_.find(owner); it != idOfText_.end()) {
                size_t at = owner->indexOf(array);
                if (at != std::string::npos) emptied_.emplace_back(it->second, owner->entries()[at].key);
            }
        return taken;
    }

    void dropEmptied() {
        for (auto& [id, key] : emptied_) {
            if (!ObjectTable::resolve(id)) continue; // gone with what held it
            auto n = nodeText_.find(id);
            if (n == nodeText_.end()) continue;
            // The array is looked up again and its size tested now, because an object or component
            // may have been put into it since it was emptied.
            if (JsonTextNode* array = n->second->member(key); array && array->size() == 0)
                n->second->eraseMember(key);
        }
    }
    std::unordered_map<const JsonTextNode*, ObjectId> idOfText_;
    // Holds an id and a key instead of a node pointer, because the owner's text may itself be
    // moved or freed before dropEmptied runs.
    std::vector<std::pair<ObjectId, std::string>> emptied_;

    static JsonTextNode& memberOrNew(JsonTextNode& object, const std::string& key, const std::string& empty) {
        if (JsonTextNode* m = object.member(key)) return *m;
        return object.insertMember(key, empty);
    }

    void detachMoved() {
        for (ObjectId id : e_.moved) {
            // An object that was moved and then removed is left where it stands, for removeObjects
            // to deal with.
            if (!live<GameObject>(id) || e_.removed.count(id)) continue;
            auto it = nodeText_.find(id);
            if (it == nodeText_.end()) continue;
            detached_[id] = takeOut(*it->second);
        }
    }

    void removeObjects() {
        // The list is completed before anything is taken out, since e_.removed may name a child
        // before its parent.
        std::vector<std::string> gone;
        for (ObjectId id : e_.removed)
            if (auto n = o_.nodes.find(id); n != o_.nodes.end() && !n->second.pointer.empty())
                gone.push_back(n->second.pointer);
        for (ObjectId id : e_.removed) {
            auto n = o_.nodes.find(id);
            // Dropping an outer entry frees the nodes below it, so nodeText_ may hold dangling
            // pointers for inner objects. Skipping these keeps such a pointer from being followed.
            if (n == o_.nodes.end() || isInside(n->second.pointer, gone)) continue;
            auto t = nodeText_.find(id);
            if (t != nodeText_.end()) takeOut(*t->second);
        }
        removedPointers_ = std::move(gone);
    }
    // Pointers into the text as loaded. They are compared only with other loaded pointers, so the
    // edits made meanwhile do not disturb the comparison.
    std::vector<std::string> removedPointers_;

    void removeComponents() {
        for (ObjectId id : e_.componentsRemoved) {
            auto c = o_.components.find(id);
            if (c == o_.components.end() || isInside(c->second.pointer, removedPointers_)) continue;
            auto t = componentText_.find(id);
            if (t != componentText_.end()) takeOut(*t->second);
        }
    }

    // The array the file's objects under `parent` stand in (the top-level
    // "objects" for none); made when `make`.
    JsonTextNode* childrenOf(GameObject* parent, bool make) {
        if (!parent) return tree_->root->member("objects");
        auto it = nodeText_.find(parent->id());
        // An object without a text node of its own, such as one made by a template, has no entry
        // here that could hold children.
        if (it == nodeText_.end()) return nullptr;
        if (JsonTextNode* c = it->second->member("children")) return c;
        return make ? &it->second->insertMember("children", "[]") : nullptr;
    }

    // Where an object goes among its parent's entries: after the nearest
    // earlier sibling the text holds there.
    size_t placeAmong(const JsonTextNode& array, GameObject& go) {
        Transform* parent = go.transform().parent();
        std::vector<Transform*> siblings;
        if (parent)
            siblings.assign(parent->children().begin(), parent->children().end());
        else
            siblings.assign(scene_.roots().begin(), scene_.roots().end());
        // With live siblings A, B, C and a text array [A, C], placing B gives index 1. Siblings
        // that stand elsewhere or have no text are not counted, and with no earlier sibling in the
        // array the result is 0.
        size_t index = 0;
        for (Transform* s : siblings) {
            if (&s->gameObject() == &go) break;
            auto it = nodeText_.find(s->gameObject().id());
            if (it == nodeText_.end() || it->second->parent() != &array) continue;
            index = array.indexOf(it->second) + 1;
        }
        return index;
    }

    void placeObjects() {
        for (ObjectId id : e_.added)
            addedSet_.insert(id);
        if (detached_.empty() && addedSet_.empty()) return;
        // Goes from parent to child and through siblings in scene order, so the earlier siblings
        // that placeAmong looks for have already been put back. An object with no record in
        // o_.nodes is skipped together with everything below it.
        std::function<void(GameObject&)> visit = [&](GameObject& go) {
            if (!o_.nodes.count(go.id())) return;
            bool added = authorAdded(go);
            auto held = detached_.find(go.id());
            if (added || held != detached_.end()) {
                GameObject* parent =
                    go.transform().parent() ? &go.transform().parent()->gameObject() : nullptr;
                JsonTextNode* array = childrenOf(parent, true);
                if (!array) {
                    notes_.push_back(go.name() +
                                     " was not saved: its parent is not one the file can hold it under");
                    return;
                }
                size_t index = placeAmong(*array, go);
                if (added) {
                    // Written whole, with what the author added below it.
                    nodeText_[go.id()] = &array->insertItem(pieces_.object(go), index);
                    return;
                }
                // Adopting the old node, instead of writing a new piece, keeps the object's
                // original text. Only its place changes.
                nodeText_[go.id()] = &array->adopt(std::move(held->second), index);
                detached_.erase(held);
            }
            for (Transform* c : go.transform().children())
                visit(c->gameObject());
        };
        for (Transform* root : std::vector<Transform*>(scene_.roots().begin(), scene_.roots().end()))
            visit(root->gameObject());
    }

    // Starts at `go` itself, so an added object counts as inside. Its text was written whole from
    // the live state, and separate edits within it need no further writing.
    bool insideAdded(const GameObject& go) const {
        for (const Transform* t = &go.transform(); t; t = t->parent())
            if (addedSet_.count(t->gameObject().id())) return true;
        return false;
    }

    void addComponents() {
        for (ObjectId id : e_.componentsAdded)
            componentsAddedSet_.insert(id);
        for (ObjectId id : e_.componentsAdded) {
            auto* c = live<Component>(id);
            if (!c || insideAdded(c->gameObject())) continue;
            GameObject& go = c->gameObject();
            auto n = nodeText_.find(go.id());
            if (n == nodeText_.end()) continue;
            JsonTextNode& array = memberOrNew(*n->second, "components", "[]");
            // The same rule as in placeAmong, with the live component order: for live components
            // A, N, B and the text [A, B], a new N gets index 1.
            size_t index = 0;
            for (auto& other : go.components()) {
                if (other.get() == c) break;
                auto t = componentText_.find(other->id());
                if (t != componentText_.end() && t->second->parent() == &array)
                    index = array.indexOf(t->second) + 1;
            }
            componentText_[id] = &array.insertItem(pieces_.component(*c), index);
        }
    }

    // Where the file keeps a member of `target`: the object's own keys, a
    // component's "fields", or the override of what a template made. Null
    // when the file cannot hold it (a note says why).
    JsonTextNode* holderOf(Object& target, const std::string& member, bool& componentKeys) {
        // Tells setMember how to read the path: false means a key directly on an object's entry,
        // true means a component, where the path may lead into nested values.
        componentKeys = false;
        GameObject* go = dynamic_cast<GameObject*>(&target);
        if (auto* t = dynamic_cast<Transform*>(&target)) go = &t->gameObject();
        if (go) {
            if (insideAdded(*go)) return nullptr;
            if (auto n = nodeText_.find(go->id()); n != nodeText_.end()) return n->second;
            return overrideOf(go->id(), "");
        }
        auto* c = dynamic_cast<Component*>(&target);
        if (!c || componentsAddedSet_.count(c->id()) || insideAdded(c->gameObject())) return nullptr;
        componentKeys = true;
        // "enabled" stands beside "fields" in a component's entry, not within it, and the same
        // holds for an override.
        if (auto t = componentText_.find(c->id()); t != componentText_.end())
            return member == "enabled" ? t->second : &memberOrNew(*t->second, "fields", "{}");
        JsonTextNode* change = overrideOf(c->id(), c->type() ? c->type()->name : "component");
        if (!change) return nullptr;
        return member == "enabled" ? change : &memberOrNew(*change, "fields", "{}");
    }

    // The instance's "overrides" entry for what its template made.
    JsonTextNode* overrideOf(ObjectId id, const std::string& what) {
        auto m = o_.madeBy.find(id);
        if (m == o_.madeBy.end()) return nullptr;
        const SceneOrigin::Instance& in = o_.instances[size_t(m->second)];
        auto n = nodeText_.find(in.root);
        if (n == nodeText_.end()) return nullptr;
        // The instance's root is the entry itself, so its changes go straight into that entry and
        // not under "overrides".
        if (id == in.root) return n->second;
        // at() throws for an unknown id, so each id in madeBy, apart from an instance's root, must
        // have a key here, even if that key is empty.
        const std::string& key = in.keyOf.at(id);
        if (key.empty() || key[0] == '#') {
            Object* thing = ObjectTable::resolve(id);
            auto* go = dynamic_cast<GameObject*>(thing);
            notes_.push_back((go ? go->name() : what) + " has no id in " + in.templatePath +
                             ", so its changes were not saved");
            return nullptr;
        }
        JsonTextNode& overrides = memberOrNew(*n->second, "overrides", "{}");
        return &memberOrNew(overrides, key, "{}");
    }

    void setMember(Object& target, const std::string& pathText) {
        std::vector<std::string> path = splitPath(pathText);
        bool componentKeys = false;
        JsonTextNode* node = holderOf(target, path.front(), componentKeys);
        if (!node) return;
        if (!componentKeys) {
            if (path.size() != 1) return;
            if (auto v = pieces_.member(target, path)) node->set(fileKey(path.front()), *v);
            return;
        }
        // Down the path as far as the text already spells it out, so that
        // one part of a record changed is one value changed.
        size_t depth = 0;
        // For the path "size/x" and the fields {"size": {"x": 1, "y": 2}}, the walk reaches depth
        // 2 and only the 1 is replaced. `node` is always the value reached by the first `depth`
        // parts.
        while (depth < path.size()) {
            JsonTextNode* next = nullptr;
            if (node->isObject()) {
                next = node->member(path[depth]);
            } else if (node->isArray()) {
                char* end = nullptr;
                unsigned long index = std::strtoul(path[depth].c_str(), &end, 10);
                // The whole part must be a number to serve as an index: "2" does, while "x" or
                // "2x" ends the walk at the array.
                if (end && *end == '\0') next = node->item(index);
            }
            if (!next) break;
            node = next;
            ++depth;
        }
        if (depth == path.size()) {
            if (auto v = pieces_.member(target, path)) node->replace(*v);
            return;
        }
        // The text lacks this key, so the member is written from here down in one value. With
        // empty fields, "size/x" stops at depth 0 and sets "size" to its complete current value,
        // not just x.
        if (node->isObject()) {
            std::vector<std::string> upTo(path.begin(), path.begin() + std::ptrdiff_t(depth + 1));
            if (auto v = pieces_.member(target, upTo)) node->set(path[depth], *v);
            return;
        }
        // The walk stopped at an array or a plain value, which cannot take a named key. With
        // {"size": [1, 2]} and "size/x", the whole of "size" is replaced. At depth 0 there is no
        // member value to replace, so nothing is written.
        std::vector<std::string> whole(path.begin(), path.begin() + std::ptrdiff_t(depth));
        if (whole.empty()) return;
        if (auto v = pieces_.member(target, whole)) node->replace(*v);
    }

    void setMembers() {
        for (auto& [id, paths] : e_.members) {
            Object* target = ObjectTable::resolve(id);
            // Edits of an object destroyed since have no value left to read.
            if (!target) continue;
            for (auto& p : paths)
                setMember(*target, p);
        }
    }

    void giveIds() {
        for (auto& [id, given] : pieces_.idsGiven()) {
            if (auto n = nodeText_.find(id); n != nodeText_.end()) {
                // An id already in the text wins, as other text may refer to it. A new one goes
                // second when the entry has a "template" key, otherwise first; components do the
                // same with "type".
                if (n->second->member("id")) continue;
                n->second->insertMember("id", quoted(given), n->second->member("template") ? 1 : 0);
            } else if (auto c = componentText_.find(id); c != componentText_.end()) {
                if (c->second->member("id")) continue;
                c->second->insertMember("id", quoted(given), c->second->member("type") ? 1 : 0);
            }
        }
    }

public:
    const std::vector<std::string>& notes() const { return notes_; }
};

} // namespace

SceneWriteResult writeAuthorEdits(Scene& scene, const SceneOrigin& origin) {
    SceneWriteResult result;
    ScenePieceWriter pieces(scene, origin);
    std::optional<std::string> text;
    // The first pass finds which objects a reference needs an id for; the
    // second writes those ids too.
    for (int pass = 0; pass < 2; ++pass) {
        pieces.begin();
        // Each pass starts again from the loaded text, so errors of the first pass would otherwise
        // be listed twice. The notes are assigned afresh below for the same reason.
        result.errors.clear();
        EditWriter writer(scene, origin, pieces);
        text = writer.write(result.errors);
        result.notes = pieces.notes();
        for (auto& n : writer.notes())
            if (std::find(result.notes.begin(), result.notes.end(), n) == result.notes.end())
                result.notes.push_back(n);
        for (auto& e : pieces.errors())
            result.errors.push_back(e);
        // With no ids handed out, a second pass would have nothing to add.
        if (!text || pieces.idsGiven().empty()) break;
    }
    // On errors result.text is not filled in, so a half-applied edit does not reach the caller.
    if (!text || !result.errors.empty()) return result;
    result.text = std::move(*text);
    checkWrittenScene(result, origin);
    return result;
}

SceneWriteResult saveAuthorEdits(Scene& scene, const SceneOrigin& origin, const fs::path& file) {
    return replaceWithWritten(writeAuthorEdits(scene, origin), file);
}

} // namespace peel
