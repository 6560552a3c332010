/*
 * Turns a live scene back into scene file text, guided by a SceneOrigin that tells which objects,
 * components and template instances came from the file. Writer walks down from the roots, leaves
 * out what was made while playing, and writes fields where they differ from a baseline: a scratch
 * component's values, or what the template makes. A reference can give its target an id after that
 * target was written, so writeScene() builds the document twice with one Writer, which keeps its
 * ids between passes. ScenePieceWriter uses the same Writer for single objects, components and
 * members.
 */
#include "engine/scene/scene_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/charconv.h"
#include "engine/core/file_replace.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/event_list.h"
#include "engine/reflect/listener_method.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_layout.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_origin.h"

namespace peel {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// What a reference points at, in words that mean the same in the live scene
// and in a template instance made only to compare with: "" for nothing,
// "i:key" for what the instance's template made, "h:path" for a held template.
using RefKey = std::function<std::string(ObjectId)>;

// The generation is part of the key, so two objects that used the same index at different times do
// not compare equal. Index 12 with generation 3 gives "o:12.3".
std::string objectKey(ObjectId id) {
    return "o:" + std::to_string(id.index) + "." + std::to_string(id.generation);
}

// The file an asset stands for: its own, or the one it was copied from while running.
const std::string& assetFile(const Asset& a) {
    // Both can be empty. toJson() then refuses the asset, and sameValue() matches it by pointer
    // alone.
    return a.path.empty() ? a.copiedFrom : a.path;
}

// Equal as the scene sees them: shared records and assets by content,
// references by what they point at.
bool sameValue(const Value& a, const Value& b, const RefKey& ka, const RefKey& kb) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case ValueKind::Object:
        // Each side has its own key function because the ids differ between the live scene and the
        // template instance. What the template calls `door` gives "i:door" on both sides, so an
        // untouched reference counts as equal.
        return ka(*a.as<ObjectId>()) == kb(*b.as<ObjectId>());
    case ValueKind::Asset: {
        auto& x = *a.as<std::shared_ptr<Asset>>();
        auto& y = *b.as<std::shared_ptr<Asset>>();
        // Two different asset objects match when they stand for the same file, so a copy made
        // while running equals the asset it was copied from. Assets without a file match only as
        // the same pointer.
        return x == y || (x && y && !assetFile(*x).empty() && assetFile(*x) == assetFile(*y));
    }
    case ValueKind::Shared: {
        auto& x = *a.as<SharedValue>();
        auto& y = *b.as<SharedValue>();
        if (x.pointer == y.pointer) return true;
        // Records of different types, or of no known type, have no common list of fields to go
        // through, so they count as different.
        if (!x.pointer || !y.pointer || x.type != y.type || !x.type) return false;
        for (const FieldInfo* f : x.type->allFields())
            if (!sameValue(f->get(x.pointer.get()), f->get(y.pointer.get()), ka, kb)) return false;
        return true;
    }
    case ValueKind::Enum:
        return a.as<EnumValue>()->value == b.as<EnumValue>()->value;
    case ValueKind::List: {
        auto& x = *a.as<std::vector<Value>>();
        auto& y = *b.as<std::vector<Value>>();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i], ka, kb)) return false;
        return true;
    }
    case ValueKind::Record: {
        auto& x = *a.as<RecordValue>();
        auto& y = *b.as<RecordValue>();
        if (x.type != y.type || x.fields.size() != y.fields.size()) return false;
        for (size_t i = 0; i < x.fields.size(); ++i)
            if (x.fields[i].first != y.fields[i].first ||
                !sameValue(x.fields[i].second, y.fields[i].second, ka, kb))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// The shortest decimal that reads back as the same float; a whole number
// without its ".0" where the member's type says it is a float anyway.
json number(float f, bool typed = true) {
    // 3.0f becomes the integer 3 where the member is declared a float. Where it is not, the number
    // stays 3.0, so that the text still shows a float. The bound of 1e9 keeps the cast well inside
    // int64_t, and an infinity fails it too.
    if (typed && f == std::floor(f) && std::fabs(f) < 1e9f) return json(int64_t(f));
    char buffer[32];
    // Going through text gives the double nearest to the short decimal: 0.1f prints as "0.1" and
    // becomes 0.1, where a plain cast would give about 0.10000000149. The shortest form of a float
    // is far below 32 characters, which leaves room for the terminator that strtod needs.
    auto [end, ec] = toChars(buffer, buffer + sizeof buffer, f);
    *end = '\0';
    return json(std::strtod(buffer, nullptr));
}

bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Reads N floats that lie side by side, so callers pass the address of a vector's first component.
// One component that is not finite makes the whole value nullopt, and toJson() turns that into a
// note.
template <int N> std::optional<json> vectorJson(const float* v) {
    json out = json::array();
    for (int i = 0; i < N; ++i) {
        if (!std::isfinite(v[i])) return std::nullopt;
        out.push_back(number(v[i]));
    }
    return out;
}

// Euler degrees where they rebuild the rotation, else the quaternion.
std::optional<json> rotationJson(const Quat& q) {
    if (!finite({q.x, q.y, q.z, q.w})) return std::nullopt;
    auto rebuilds = [&](const Vec3& e) {
        Quat r = math::euler(e);
        // The absolute value is there because q and -q are the same rotation. The product of both
        // lengths below makes the test independent of scale, so a quaternion that is not quite
        // normalised can still match.
        double dot = std::fabs(double(r.x) * q.x + double(r.y) * q.y + double(r.z) * q.z + double(r.w) * q.w);
        double lengths =
            std::sqrt((double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z + double(r.w) * r.w) *
                      (double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w));
        // For unit quaternions the dot product is the cosine of half the angle a between them,
        // about 1 - a*a/8, so 1e-11 lets a reach about 9e-6 rad. This needs doubles: a float
        // cannot tell 1 - 1e-11 from 1.
        return dot >= lengths * (1.0 - 1e-11); // closer than about 1e-5 rad
    };
    Vec3 e = math::eulerAngles(q);
    Vec3 rounded = glm::round(e * 1e4f) / 1e4f;
    // Angles rounded to four decimals are tried first, so 44.99999 is written as 45 when that
    // still rebuilds the rotation. The full angles come next, and the quaternion is left for
    // rotations that neither of them rebuilds closely enough.
    for (Vec3 candidate : {rounded, e}) {
        for (int i = 0; i < 3; ++i) {
            if (candidate[i] > 180.0f) candidate[i] -= 360.0f; // -30 rather than 330, as designers write it
            if (candidate[i] == 0.0f) candidate[i] = 0.0f;     // and no "-0"
        }
        if (rebuilds(candidate)) return vectorJson<3>(&candidate.x);
    }
    // Four numbers in the order x, y, z, w, where the angles above are three, so the length of the
    // array tells the two forms apart.
    float xyzw[4] = {q.x, q.y, q.z, q.w};
    return vectorJson<4>(xyzw);
}

bool answers(const TypeInfo& type, const std::string& method) {
    return bool(findListenerMethod(type, method));
}

// The path is for people who read notes and errors. The writer itself tells objects apart by
// ObjectId and never looks one up by this string.
std::string objectPath(const GameObject& go) {
    std::string path = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Gives null for an id that is empty, an object that is gone and an object of another type alike,
// so callers need one test for all three.
template <class T> T* resolveAs(ObjectId id) {
    return id ? dynamic_cast<T*>(ObjectTable::resolve(id)) : nullptr;
}

// A template as its file makes it, captured before the instance made for it is gone.
struct Baseline {
    // The initial values are also what node() takes as the state of an object about which the file
    // says nothing; it changes just the name and tag before comparing. A different value here
    // changes which keys are written for each plain object.
    struct ObjectValues {
        std::string name, tag;
        int layer = 0;
        bool active = true;
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };
    struct ComponentValues {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        std::map<std::string, Value> fields;
        std::map<std::string, Value> properties; // those the template sets
    };
    // instanceNode() reads `rootKey` and `objects` only when this is true; otherwise it passes
    // `errors` on.
    bool ok = false;
    std::vector<std::string> errors;
    std::string rootKey;
    // These ids belong to the instance made for comparison, which is gone by the time they are
    // used. They serve refKey() as lookup keys and must not be resolved.
    std::unordered_map<ObjectId, std::string> keyOf;
    std::unordered_map<ObjectId, std::string> held;
    std::map<std::string, ObjectValues> objects;
    std::map<std::string, ComponentValues> components;

    // The counterpart of Writer::liveKey() on the template's side. Both must give the same words
    // for the same target, in the same order of checks, or untouched references inside a template
    // would be written as overrides. An id found in neither map keeps its own index and
    // generation.
    std::string refKey(ObjectId id) const {
        if (!id) return "";
        if (auto it = keyOf.find(id); it != keyOf.end()) return "i:" + it->second;
        if (auto it = held.find(id); it != held.end()) return "h:" + it->second;
        return objectKey(id);
    }
};

Baseline::ObjectValues valuesOf(const GameObject& go) {
    const Transform& t = go.transform();
    // The list is matched to the members of ObjectValues by position, so a member added or moved
    // there has to follow here.
    return {go.name(),         go.tag(),          go.layer(),    go.activeSelf(),
            t.localPosition(), t.localRotation(), t.localScale()};
}

class Writer {
public:
    Writer(Scene& scene, const SceneOrigin& origin) : scene_(scene), o_(origin) {
        // Every id of the file is marked as taken, also those that lose below, so that freshId()
        // cannot hand one out twice. A target may have several: of `gate/hinge` and `hinge` the
        // second is kept as its address, and between equal lengths the first one met stays.
        for (auto& [id, target] : o_.ids) {
            taken_.insert(id);
            auto it = address_.find(target);
            if (it == address_.end() || id.size() < it->second.size()) address_[target] = id;
        }
        for (auto& [path, root] : o_.held)
            heldPath_[root] = path;
    }

    json document(std::vector<std::string>& notes, std::vector<std::string>& errors) {
        // What belongs to one pass is reset here. `madeIds_`, `taken_`, `baselines_` and
        // `defaults_` stay on purpose: they let a second call write the ids that the first one
        // gave, without reading templates again.
        notes_.clear();
        noted_.clear();
        errors_.clear();
        written_.clear();
        runtimeObjects_ = 0;
        json doc = json::object();
        addComments(doc, o_.documentComments);
        json objects = json::array();
        // A copy: finding a type's defaults makes (and destroys) a scratch root.
        const std::vector<Transform*> roots(scene_.roots().begin(), scene_.roots().end());
        for (Transform* t : roots) {
            GameObject& go = t->gameObject();
            if (go.id() == o_.holder) continue;
            // Just objects with a node in the origin are written. What a template made is covered
            // by instanceNode() through its keys, so it is not counted as made while playing
            // either.
            if (o_.nodes.count(go.id()))
                objects.push_back(node(go));
            else if (!o_.madeBy.count(go.id()))
                ++runtimeObjects_;
        }
        doc["objects"] = std::move(objects);
        size_t astray = 0;
        // `written_` holds what the walk reached. A node of the file that still lives but is
        // missing from it hangs below something the walk does not enter. Nodes that were destroyed
        // no longer resolve and are not counted.
        for (auto& [id, n] : o_.nodes)
            if (resolveAs<GameObject>(id) && !written_.count(id)) ++astray;
        if (astray)
            note(std::to_string(astray) +
                 " object(s) of the file now sit under objects made while playing (or inside a template's "
                 "objects) and were left out");
        if (runtimeObjects_)
            note(std::to_string(runtimeObjects_) + " object(s) not from this file (made while playing, or "
                                                   "kept from an earlier scene) were left out");
        notes = notes_;
        errors = errors_;
        return doc;
    }

    // -----------------------------------------------------------------------
    // Pieces, for writing the author's edits into the loaded text

    void beginPieces() {
        // Ids given earlier and the cached defaults and templates stay, so pieces written after
        // this still call an object by the id it got before.
        notes_.clear();
        noted_.clear();
        errors_.clear();
    }
    const std::vector<std::string>& notes() const { return notes_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // A member piece can refer to an id given just now while the object it names is not part of
    // that piece. Such ids show up here, and nowhere in the returned text.
    const std::unordered_map<ObjectId, std::string>& idsGiven() const { return madeIds_; }
    // The object must be one of the origin's nodes, and a component given to componentPiece() one
    // of its listed components: both are looked up with at(), which does not accept others.
    json objectPiece(const GameObject& go) { return node(go); }
    json componentPiece(Component& c) { return componentJson(c); }

    // The live value of a member at `path` (a field's name, then record
    // fields and list indices), written against what the file's loader fills
    // it over: a new component's value, or what the template makes.
    std::optional<json> memberPiece(Object& target, const std::vector<std::string>& path) {
        if (path.empty()) return std::nullopt;
        const std::string& name = path.front();
        if (auto* go = dynamic_cast<GameObject*>(&target)) {
            if (name == "name") return json(go->name());
            if (name == "tag") return json(go->tag());
            if (name == "layer") return json(go->layer());
            if (name == "activeSelf") return json(go->activeSelf());
            return std::nullopt;
        }
        Where where{describeTarget(target) + "." + name};
        if (auto* t = dynamic_cast<Transform*>(&target)) {
            if (name == "localPosition")
                return toJson(Value(t->localPosition()), ValueKind::Vec3, nullptr, where);
            // Despite the member's name the quaternion is passed on, so that rotationJson() can
            // choose between angles and the quaternion itself.
            if (name == "localEulerAngles")
                return toJson(Value(t->localRotation()), ValueKind::Quat, nullptr, where);
            if (name == "localScale") return toJson(Value(t->localScale()), ValueKind::Vec3, nullptr, where);
            return std::nullopt;
        }
        auto* c = dynamic_cast<Component*>(&target);
        if (!c || !c->type()) return std::nullopt;
        if (name == "enabled" && path.size() == 1) return json(c->enabled());
        const TypeInfo& type = *c->type();
        // The getters take a void pointer, which has lost its type, so it has to be the address of
        // the Object part. With several base classes a cast straight from Component could give
        // another address. The other places that read fields do the same.
        void* self = static_cast<void*>(static_cast<Object*>(c));
        ValueType declared;
        Value live;
        std::optional<Value> base;
        if (const FieldInfo* f = type.findField(name)) {
            declared = f->type;
            live = f->get(self);
            const SceneOrigin::Instance* in = instanceMaking(c->id());
            const std::map<std::string, Value>* fields = nullptr;
            if (in) {
                const Baseline& b = baseline(in->templatePath);
                // A key the baseline does not hold leaves `base` unset, and a record is then
                // written against a new record instead.
                if (auto bc = b.components.find(in->keyOf.at(c->id())); bc != b.components.end())
                    fields = &bc->second.fields;
            } else {
                fields = &defaultsOf(type);
            }
            if (fields)
                if (auto it = fields->find(name); it != fields->end()) base = it->second;
        } else if (const PropertyInfo* p = type.findProperty(name)) {
            declared = p->type;
            live = p->get(self);
        } else {
            return std::nullopt;
        }
        // Each step moves `live`, `declared` and `base` one level in together. For {"motor",
        // "limits", "0"} the loop starts from the value of `motor`, takes the field `limits` of
        // that record, then item 0 of that list. A part that does not fit the value it meets ends
        // in nullopt, without a note.
        for (size_t i = 1; i < path.size(); ++i) {
            const std::string& part = path[i];
            if (auto* r = live.as<RecordValue>()) {
                const TypeInfo* rt = declared.type ? declared.type : r->type;
                const FieldInfo* f = rt ? rt->findField(part) : nullptr;
                const Value* v = r->find(part);
                if (!f || !v) return std::nullopt;
                const Value* b =
                    base && base->as<RecordValue>() ? base->as<RecordValue>()->find(part) : nullptr;
                // When the base has no such field the comparison stops here for all deeper levels
                // too, since there is nothing left to descend into.
                base = b ? std::optional<Value>(*b) : std::nullopt;
                declared = f->type;
                // A copy first: `v` points into `live`, which the assignment frees.
                Value inner = *v;
                live = std::move(inner);
            } else if (auto* sv = live.as<SharedValue>(); sv && sv->pointer && sv->type) {
                const FieldInfo* f = sv->type->findField(part);
                if (!f) return std::nullopt;
                declared = f->type;
                // No copy is needed here: the getter has returned its result before `live` is
                // replaced, so `sv` is still valid while it is read.
                live = f->get(sv->pointer.get());
                base.reset();
            } else if (auto* items = live.as<std::vector<Value>>()) {
                size_t index = 0;
                auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
                // The whole part has to be a number inside the list: "2" is taken when there are
                // at least three items, while "2x", "-1" and an empty part are refused.
                if (ec != std::errc() || end != part.data() + part.size() || index >= items->size())
                    return std::nullopt;
                ValueType element = declared.element ? *declared.element : ValueType{};
                declared = element;
                Value item = (*items)[index]; // as above: `items` is inside `live`
                live = std::move(item);
                // List items have no counterpart to compare with. toJson() passes no base for them
                // either, so both ways give the same text for an item.
                base.reset();
            } else {
                return std::nullopt;
            }
        }
        if (declared.kind == ValueKind::List && declared.element &&
            declared.element->kind == ValueKind::Record &&
            declared.element->type == &TypeRegistry::of<PersistentCall>())
            if (auto* items = live.as<std::vector<Value>>()) return eventsJson(*items, where);
        return toJson(live, declared, base ? &*base : nullptr, where);
    }

private:
    static std::string describeTarget(const Object& target) {
        if (auto* c = dynamic_cast<const Component*>(&target))
            return objectPath(c->gameObject()) + ": " + (c->type() ? c->type()->name : "Component");
        if (auto* go = dynamic_cast<const GameObject*>(&target)) return objectPath(*go);
        return "object";
    }

    // Both are kept by reference, so the scene and its origin must outlive the writer.
    Scene& scene_;
    const SceneOrigin& o_;
    std::unordered_map<ObjectId, std::string> address_; // the shortest id the file gives each target
    std::unordered_map<ObjectId, std::string> madeIds_; // ids this writer gives
    std::set<std::string> taken_;
    std::unordered_map<ObjectId, std::string> heldPath_;
    std::map<std::string, Baseline> baselines_;
    std::map<const TypeInfo*, std::map<std::string, Value>> defaults_;
    std::unordered_set<ObjectId> written_;
    std::vector<std::string> notes_, errors_;
    std::set<std::string> noted_;
    size_t runtimeObjects_ = 0;
    size_t runtimeComponents_ = 0;

    void note(const std::string& line) {
        // The set only filters repeats, while the vector keeps the order in which the lines first
        // came up.
        if (noted_.insert(line).second) notes_.push_back(line);
    }

    static void addComments(json& j, const SceneOrigin::Comments& comments) {
        // The stored text is itself JSON, so a comment comes back as the value it was, whether a
        // string or something with parts. Text that does not parse throws.
        for (auto& [key, text] : comments)
            j[key] = json::parse(text);
    }

    // -----------------------------------------------------------------------
    // What things are compared with

    const std::map<std::string, Value>& defaultsOf(const TypeInfo& type) {
        auto it = defaults_.find(&type);
        if (it != defaults_.end()) return it->second;
        // A std::map keeps references to its entries valid while others are added, so callers may
        // hold this one while further types are looked up.
        std::map<std::string, Value>& out = defaults_[&type];
        // Made the way the loader makes components, and gone before it could wake.
        Scene::ConstructionScope asleep(scene_);
        GameObject& scratch = scene_.createObject("[defaults]");
        Component& c = scratch.addComponent(type);
        void* self = static_cast<void*>(static_cast<Object*>(&c));
        for (const FieldInfo* f : type.allFields())
            out[f->name] = f->get(self);
        scene_.destroyImmediate(scratch);
        return out;
    }

    const Baseline& baseline(const std::string& path) {
        auto it = baselines_.find(path);
        if (it != baselines_.end()) return it->second;
        // The entry exists before the template is read, so a failed read is remembered too: with
        // ten instances of a broken template there is one attempt, and its errors are reported for
        // each instance. The reference stays valid as more templates are added.
        Baseline& b = baselines_[path];
        b.ok = lookAtTemplate(
            scene_, path,
            [&](const SceneOrigin& made) {
                const SceneOrigin::Instance& in = made.instances.front();
                b.keyOf = in.keyOf;
                b.rootKey = in.keyOf.at(in.root);
                for (auto& [heldPath, root] : made.held)
                    b.held[root] = heldPath;
                for (auto& [key, id] : in.byKey) {
                    Object* thing = ObjectTable::resolve(id);
                    if (auto* go = dynamic_cast<GameObject*>(thing)) {
                        b.objects[key] = valuesOf(*go);
                    } else if (auto* c = dynamic_cast<Component*>(thing); c && !dynamic_cast<Transform*>(c)) {
                        // Transforms do not get here. Their position, rotation and scale are kept
                        // with the object by valuesOf(), and objectKeys() compares them there.
                        Baseline::ComponentValues v;
                        v.type = c->type();
                        v.enabled = c->enabled();
                        void* self = static_cast<void*>(static_cast<Object*>(c));
                        if (v.type) {
                            for (const FieldInfo* f : v.type->allFields())
                                v.fields[f->name] = f->get(self);
                            if (auto set = made.propertiesSet.find(id); set != made.propertiesSet.end())
                                for (auto& name : set->second)
                                    if (const PropertyInfo* p = v.type->findProperty(name))
                                        v.properties[name] = p->get(self);
                        }
                        b.components[key] = std::move(v);
                    }
                }
            },
            &b.errors);
        return b;
    }

    // A target the file cannot name (gone, or made while playing) is nothing
    // to the file: it finds it again, or not, as it did when loading.
    std::string liveKey(ObjectId id, const SceneOrigin::Instance* in) const {
        Object* target = id ? ObjectTable::resolve(id) : nullptr;
        if (!target) return "";
        // The order follows Baseline::refKey(): the instance's own key first, then a held
        // template. `in` is null for what the file lists itself, where no template keys apply.
        if (in)
            if (auto it = in->keyOf.find(id); it != in->keyOf.end()) return "i:" + it->second;
        if (auto it = heldPath_.find(id); it != heldPath_.end()) return "h:" + it->second;
        ObjectId owner = id;
        if (auto* c = dynamic_cast<Component*>(target)) {
            // A component added while playing is nothing to the file even when its object comes
            // from there. A Transform is let through and judged by its object alone.
            if (!dynamic_cast<Transform*>(c) && !o_.components.count(id) && !o_.madeBy.count(id)) return "";
            owner = c->gameObject().id();
        }
        // A member that was null and now points at a bullet made while playing gives "" on both
        // sides. It counts as unchanged, so it is neither written nor noted.
        if (!o_.nodes.count(owner) && !o_.madeBy.count(owner)) return "";
        return objectKey(id);
    }

    // -----------------------------------------------------------------------
    // Ids and addresses

    std::string freshId(std::string base) {
        // A slash parts an instance's id from the key inside it, as insideInstance() builds them,
        // so a new id must not contain one.
        for (char& ch : base)
            if (ch == '/') ch = '-';
        if (base.empty()) base = "object";
        std::string id = base;
        // With `crate` taken the tries are `crate2`, `crate3` and so on. The result is marked as
        // taken at once, so two objects of the same name get different ids within one pass.
        for (int n = 2; taken_.count(id); ++n)
            id = base + std::to_string(n);
        taken_.insert(id);
        return id;
    }

    // The id of an object the file places itself; made (and then kept) when `need`.
    std::string nodeId(const GameObject& go, bool need) {
        const SceneOrigin::Node& n = o_.nodes.at(go.id());
        if (!n.id.empty()) return n.id;
        // The file's own id wins, then one given earlier. A new one is made only after both, so
        // repeated calls agree, and an id once given is also written by callers that pass `need`
        // as false.
        if (auto it = madeIds_.find(go.id()); it != madeIds_.end()) return it->second;
        if (!need) return "";
        return madeIds_[go.id()] = freshId(go.name());
    }

    std::string componentId(const Component& c, bool need) {
        auto cn = o_.components.find(c.id());
        if (cn != o_.components.end() && !cn->second.id.empty()) return cn->second.id;
        if (auto it = madeIds_.find(c.id()); it != madeIds_.end()) return it->second;
        // A component the file does not list gets no id even on request, because there is no entry
        // that could carry it. Those made by a template are reached through insideInstance()
        // instead.
        if (!need || cn == o_.components.end()) return "";
        // Object and type name together: a `Hinge` on `Door` becomes `DoorHinge`, or `DoorHinge2`
        // when that is taken.
        return madeIds_[c.id()] = freshId(c.gameObject().name() + (c.type() ? c.type()->name : "Component"));
    }

    const SceneOrigin::Instance* instanceMaking(ObjectId id) const {
        auto it = o_.madeBy.find(id);
        return it == o_.madeBy.end() ? nullptr : &o_.instances[size_t(it->second)];
    }

    // Where something a template made is reached from the file: "instance/key".
    std::optional<std::string> insideInstance(ObjectId id) {
        const SceneOrigin::Instance* in = instanceMaking(id);
        if (!in) return std::nullopt;
        const std::string& key = in->keyOf.at(id);
        // A key that starts with '#' stands for something without an id in the template, as the
        // note in instanceNode() says, so no address can be built from it.
        if (key.empty() || key[0] == '#') return std::nullopt;
        auto* root = resolveAs<GameObject>(in->root);
        // The address begins with the id of the instance's root, so that root must still live and
        // be an object the file places. If it has no id yet, one is made: `lift` and the key
        // `door` give `lift/door`.
        if (!root || !o_.nodes.count(root->id())) return std::nullopt;
        return nodeId(*root, true) + "/" + key;
    }

    std::optional<std::string> objectAddress(const GameObject& go) {
        // Asking for an address can have a side effect: an object of the file without an id gets
        // one here. Its entry may be written already by then, and the next pass adds the id. The
        // result is nullopt for an object made while playing.
        if (auto it = address_.find(go.id()); it != address_.end()) return it->second;
        if (o_.nodes.count(go.id())) return nodeId(go, true);
        return insideInstance(go.id());
    }

    // The component is the one the loader picks when the file names its object.
    bool firstOfItsKind(const Component& c, const std::function<bool(const Component&)>& fits) const {
        for (auto& other : c.gameObject().components()) {
            if (dynamic_cast<Transform*>(other.get())) continue;
            // Components added while playing are passed over, because they will not be there when
            // the file is loaded again and so cannot be the one that is picked.
            bool fromFile = o_.components.count(other->id()) || o_.madeBy.count(other->id());
            if (!fromFile || !fits(*other)) continue;
            // The first fit decides. With two colliders on an object the first gives true and the
            // second false, since the object's name would lead to the first.
            return other.get() == &c;
        }
        return false;
    }

    // `canMake` is about an id for the component itself. Even when it is false, insideInstance()
    // may still give one to the root of the instance.
    std::optional<std::string> componentAddress(const Component& c, bool canMake) {
        if (auto it = address_.find(c.id()); it != address_.end()) return it->second;
        if (std::string id = componentId(c, false); !id.empty()) return id;
        if (auto inside = insideInstance(c.id())) return inside;
        if (canMake && o_.components.count(c.id())) return componentId(c, true);
        return std::nullopt;
    }

    // {"ref": id}, {"template": path} or null. `lost` when the target lives
    // but the file cannot name it.
    json refJson(ObjectId id, const TypeInfo* want, bool& lost) {
        Object* target = id ? ObjectTable::resolve(id) : nullptr;
        if (!target) return nullptr;
        if (auto it = heldPath_.find(id); it != heldPath_.end()) return {{"template", it->second}};
        const TypeInfo& object = TypeRegistry::of<Object>();
        const TypeInfo& gameObject = TypeRegistry::of<GameObject>();
        std::optional<std::string> address;
        // For a member of type Object or GameObject, or with no declared type, an object's id
        // would not lead back to the transform. No address is made then, and the reference counts
        // as lost.
        if (auto* t = dynamic_cast<Transform*>(target)) {
            // An object's id read into a transform member gives its transform.
            if (want && want != &object && want != &gameObject && TypeRegistry::of<Transform>().isA(*want))
                address = objectAddress(t->gameObject());
        } else if (auto* go = dynamic_cast<GameObject*>(target)) {
            address = objectAddress(*go);
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            bool byObject = want && want->isComponent && firstOfItsKind(*c, [&](const Component& x) {
                                return x.type() && x.type()->isA(*want);
                            });
            // Named by its object where that is enough, as a designer names it.
            if (byObject) address = objectAddress(c->gameObject());
            // An id or instance path that is already there goes before a new one, so the file
            // gains an id for the component only when nothing else names it.
            if (!address) address = componentAddress(*c, false);
            if (!address) address = componentAddress(*c, true);
        }
        if (!address) {
            // This differs from a target that is gone, which gives null without `lost`.
            // fieldsJson() writes that null, but skips a member whose target is lost.
            lost = true;
            return nullptr;
        }
        return {{"ref", *address}};
    }

    std::optional<json> listenerTarget(ObjectId id, const std::string& method) {
        Object* target = id ? ObjectTable::resolve(id) : nullptr;
        if (auto* go = dynamic_cast<GameObject*>(target)) {
            if (auto a = objectAddress(*go)) return json{{"ref", *a}};
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            // Unlike in refJson() the component's own id comes first. Naming the object works only
            // when GameObject has no such method itself, as the call would go to the object, and
            // when no earlier component answers to it. Otherwise the component needs an id of its
            // own.
            if (auto a = componentAddress(*c, false)) return json{{"ref", *a}};
            // Named by its object, the listener finds the first component that answers.
            bool byObject = !answers(TypeRegistry::of<GameObject>(), method) &&
                            firstOfItsKind(*c, [&](const Component& x) {
                                return x.type() && answers(*x.type(), method);
                            });
            if (byObject)
                if (auto a = objectAddress(c->gameObject())) return json{{"ref", *a}};
            if (auto a = componentAddress(*c, true)) return json{{"ref", *a}};
        }
        return std::nullopt;
    }

    // -----------------------------------------------------------------------
    // Values

    struct Where {
        std::string what; // "Scraper/Blade: Rigidbody.mass", for notes
        // Set for a reference at any depth in the value. fieldsJson() skips the member only when
        // it is itself a reference; a list with one lost item is still written, with null in its
        // place, which keeps the positions of the others.
        bool lostRef = false;
    };

    std::optional<json> eventsJson(const std::vector<Value>& calls, Where& where) {
        json out = json::array();
        for (auto& call : calls) {
            auto* r = call.as<RecordValue>();
            if (!r) continue;
            const Value* target = r->find("target");
            const Value* method = r->find("method");
            const Value* argument = r->find("argument");
            std::string name = method && method->as<std::string>() ? *method->as<std::string>() : "";
            std::optional<json> t = target && target->as<ObjectId>()
                                        ? listenerTarget(*target->as<ObjectId>(), name)
                                        : std::nullopt;
            // A target that cannot be named costs just this listener, and the rest of the event is
            // still written.
            if (!t) {
                note(where.what + ": the listener \"" + name +
                     "\" was left out: its target is gone or was made while playing");
                continue;
            }
            json l = json::object();
            l["target"] = *t;
            l["method"] = name;
            if (argument && !argument->isNone()) {
                // The argument has no declared type, so it is written by the kind it holds, and a
                // float of 3 stays 3.0 where it would otherwise read as an int. If it cannot be
                // written the whole event is given up, not just this listener.
                auto a = toJson(*argument, ValueType{}, nullptr, where);
                if (!a) return std::nullopt;
                l["argument"] = *a;
            }
            out.push_back(std::move(l));
        }
        return out;
    }

    // The fields of a record that differ from `base` (what the loader fills it over).
    std::optional<json> recordJson(const RecordValue& r, const TypeInfo& type, const RecordValue* base,
                                   Where& where) {
        // For a base of speed 2 and range 5, a record with speed 3 and range 5 gives {"speed": 3}.
        // A record equal to its base gives an empty object, which is still a value and not
        // nullopt.
        json out = json::object();
        RefKey none = [this](ObjectId id) { return liveKey(id, nullptr); };
        for (auto& [name, value] : r.fields) {
            const FieldInfo* f = type.findField(name);
            if (!f) continue;
            const Value* b = base ? base->find(name) : nullptr;
            if (b && sameValue(value, *b, none, none)) continue;
            auto v = toJson(value, f->type, b, where);
            // One field that cannot be written gives up the whole record, and through it the
            // member that holds it, so no half of a value gets into the file.
            if (!v) return std::nullopt;
            out[name] = std::move(*v);
        }
        return out;
    }

    // nullopt: the file cannot hold the value (a note says why).
    std::optional<json> toJson(const Value& v, const ValueType& declared, const Value* base, Where& where) {
        // The declared kind decides how the value is written. Where none is declared, as for an
        // event's argument, the value's own kind takes its place.
        ValueKind kind = declared.kind == ValueKind::None ? v.kind() : declared.kind;
        auto cannot = [&](const std::string& why) -> std::optional<json> {
            note(where.what + " was not saved: " + why);
            return std::nullopt;
        };
        if (v.isNone()) {
            // null can stand for an empty reference, asset or shared record. A float or string
            // that holds nothing has no such form, so it is noted and left out.
            if (kind == ValueKind::Object || kind == ValueKind::Asset || kind == ValueKind::Shared ||
                declared.kind == ValueKind::None)
                return json(nullptr);
            return cannot("it holds no value");
        }
        switch (kind) {
        case ValueKind::None:
            return json(nullptr);
        case ValueKind::Bool:
            if (auto* b = v.as<bool>()) return json(*b);
            break;
        case ValueKind::Int:
            if (auto* i = v.as<int>()) return json(*i);
            break;
        case ValueKind::Float:
            if (auto* f = v.as<float>()) {
                // JSON has no way to write NaN or infinity, so the member is left out with a note.
                if (!std::isfinite(*f)) return cannot("it is not a finite number");
                return number(*f, declared.kind == ValueKind::Float);
            }
            break;
        case ValueKind::String:
            if (auto* s = v.as<std::string>()) return json(*s);
            break;
        case ValueKind::Vec2:
        case ValueKind::Vec3:
        case ValueKind::Vec4: {
            std::optional<json> r;
            if (auto* x = v.as<Vec2>())
                r = vectorJson<2>(&x->x);
            else if (auto* y = v.as<Vec3>())
                r = vectorJson<3>(&y->x);
            else if (auto* z = v.as<Vec4>())
                r = vectorJson<4>(&z->x);
            else
                break;
            return r ? r : cannot("it is not finite");
        }
        case ValueKind::Quat:
            if (auto* q = v.as<Quat>()) {
                auto r = rotationJson(*q);
                return r ? r : cannot("it is not finite");
            }
            break;
        case ValueKind::Color:
            if (auto* c = v.as<Color>()) {
                float rgba[4] = {c->r, c->g, c->b, c->a};
                // An alpha of exactly 1 is left off: opaque red is [1, 0, 0], half transparent red
                // is [1, 0, 0, 0.5].
                auto r = c->a == 1 ? vectorJson<3>(rgba) : vectorJson<4>(rgba);
                return r ? r : cannot("it is not finite");
            }
            break;
        case ValueKind::Enum:
            if (auto* e = v.as<EnumValue>()) {
                const TypeInfo* type = declared.type ? declared.type : e->type;
                // The first enumerator with this value gives the name, also where two share it. A
                // value without a name, such as several flags combined, is written as its number.
                if (type)
                    for (auto& [name, value] : type->enumerators)
                        if (value == e->value) return json(name);
                return json(e->value);
            }
            if (auto* i = v.as<int>()) return json(*i);
            break;
        case ValueKind::Object:
            if (auto* id = v.as<ObjectId>()) {
                bool lost = false;
                json r = refJson(*id, declared.type, lost);
                if (lost) {
                    where.lostRef = true;
                    note(where.what + " refers to an object the file does not hold (made while playing, or "
                                      "without an id in its template)");
                }
                return r;
            }
            break;
        case ValueKind::Asset:
            if (auto* a = v.as<std::shared_ptr<Asset>>()) {
                if (!*a) return json(nullptr);
                if (assetFile(**a).empty()) return cannot("its asset was made while playing and has no file");
                return json{{"asset", assetFile(**a)}};
            }
            break;
        case ValueKind::Shared:
            if (auto* s = v.as<SharedValue>()) {
                if (!s->pointer) return json(nullptr);
                if (!s->type || !s->type->createShared)
                    return cannot("its record cannot be made from a file");
                // The pointer's contents are unfolded into a plain record, so that recordJson()
                // can compare them with a new one. The sharing itself is not kept: two members
                // that hold the same record each write its fields.
                RecordValue r{s->type, {}};
                for (const FieldInfo* f : s->type->allFields())
                    r.fields.emplace_back(f->name, f->get(s->pointer.get()));
                RecordValue fresh = newRecord(*s->type);
                return recordJson(r, *s->type, &fresh, where);
            }
            break;
        case ValueKind::Record:
            if (auto* r = v.as<RecordValue>()) {
                const TypeInfo* type = declared.type ? declared.type : r->type;
                if (!type || !type->defined) return cannot("its record type is not registered");
                if (base && base->as<RecordValue>())
                    return recordJson(*r, *type, base->as<RecordValue>(), where);
                // Without a base, as for the items of a list, the record is compared with a new
                // one of its type, so just what differs from that appears.
                RecordValue fresh = newRecord(*type);
                return recordJson(*r, *type, &fresh, where);
            }
            break;
        case ValueKind::List:
            if (auto* items = v.as<std::vector<Value>>()) {
                const ValueType element = declared.element ? *declared.element : ValueType{};
                // Listeners need their own form, because which address leads to a target depends
                // on the method called. refJson() does not look at that.
                if (element.kind == ValueKind::Record && element.type == &TypeRegistry::of<PersistentCall>())
                    return eventsJson(*items, where);
                json out = json::array();
                for (auto& item : *items) {
                    auto j = toJson(item, element, nullptr, where);
                    // Leaving out one item would shift all that follow, so the whole list is given
                    // up instead.
                    if (!j) return std::nullopt;
                    out.push_back(std::move(*j));
                }
                return out;
            }
            break;
        }
        // Reached by the breaks above, when the value held is of another kind than the member
        // declares.
        return cannot(std::string("a ") + valueKindName(v.kind()) + " value where the field holds " +
                      declared.describe());
    }

    // The fields of a component that differ from `base`, as "fields" holds them,
    // and the properties the file set on it (those that differ from
    // `baseProperties`, when given).
    json fieldsJson(Component& c, const std::map<std::string, Value>& base, const RefKey& liveKeys,
                    const RefKey& baseKeys, const std::map<std::string, Value>* baseProperties = nullptr) {
        json out = json::object();
        const TypeInfo* type = c.type();
        if (!type) return out;
        const auto& constructed = defaultsOf(*type);
        void* self = static_cast<void*>(static_cast<Object*>(&c));
        for (const FieldInfo* f : type->allFields()) {
            if (isRunTimeState(f->attributes)) continue; // the game's, made again when it runs
            Value live = f->get(self);
            auto b = base.find(f->name);
            // A field the base does not know is written whatever its value is.
            if (b != base.end() && sameValue(live, b->second, liveKeys, baseKeys)) continue;
            Where where{objectPath(c.gameObject()) + ": " + type->name + "." + f->name};
            auto merged = constructed.find(f->name);
            auto j = toJson(live, f->type, merged != constructed.end() ? &merged->second : nullptr, where);
            // A reference the file cannot name leaves the member as the file made it.
            if (!j || (where.lostRef && f->type.kind == ValueKind::Object)) continue;
            out[f->name] = std::move(*j);
        }
        auto set = o_.propertiesSet.find(c.id());
        if (set == o_.propertiesSet.end()) return out;
        // Just properties the file set are looked at. One that the game changed but the file never
        // mentioned stays out.
        for (const std::string& name : set->second) {
            const PropertyInfo* p = type->findProperty(name);
            // A property without a setter could not be applied on loading, and one whose name is
            // already among the fields written above must not replace that value.
            if (!p || !p->set || out.contains(name)) continue;
            Value live = p->get(self);
            // For a component the file lists itself there are no base properties, so each property
            // it set is written again even when unchanged. For one made by a template an unchanged
            // property is skipped.
            if (baseProperties)
                if (auto b = baseProperties->find(name);
                    b != baseProperties->end() && sameValue(live, b->second, liveKeys, baseKeys))
                    continue;
            Where where{objectPath(c.gameObject()) + ": " + type->name + "." + name};
            auto j = toJson(live, p->type, nullptr, where);
            if (!j || (where.lostRef && p->type.kind == ValueKind::Object)) continue;
            out[name] = std::move(*j);
        }
        return out;
    }

    // -----------------------------------------------------------------------
    // Objects

    // name, tag, layer, active, position, rotation, scale where they differ from `base`.
    void objectKeys(json& j, const GameObject& go, const Baseline::ObjectValues& base) {
        const Transform& t = go.transform();
        Where where{objectPath(go)};
        if (go.name() != base.name) j["name"] = go.name();
        if (go.tag() != base.tag) j["tag"] = go.tag();
        if (go.layer() != base.layer) j["layer"] = go.layer();
        if (go.activeSelf() != base.active) j["active"] = go.activeSelf();
        // A position that is not finite leaves the key out with a note, so loading gives the
        // base's value. Rotation and scale behave the same way.
        if (t.localPosition() != base.position)
            if (auto v = toJson(Value(t.localPosition()), ValueKind::Vec3, nullptr, where))
                j["position"] = *v;
        if (t.localRotation() != base.rotation)
            if (auto v = toJson(Value(t.localRotation()), ValueKind::Quat, nullptr, where))
                j["rotation"] = *v;
        if (t.localScale() != base.scale)
            if (auto v = toJson(Value(t.localScale()), ValueKind::Vec3, nullptr, where)) j["scale"] = *v;
    }

    json children(const GameObject& go) {
        json out = json::array();
        // Objects that are not the file's are not descended into. An object of the file that was
        // moved below one of them is therefore not written here, and document() reports it as
        // astray.
        for (Transform* child : go.transform().children()) {
            const GameObject& c = child->gameObject();
            if (o_.nodes.count(c.id()))
                out.push_back(node(c));
            else if (!o_.madeBy.count(c.id()))
                ++runtimeObjects_;
        }
        return out;
    }

    json node(const GameObject& go) {
        // Marked before the two kinds of node part ways, so that instances count as reached as
        // well.
        written_.insert(go.id());
        const SceneOrigin::Node& n = o_.nodes.at(go.id());
        if (n.instance >= 0) return instanceNode(go, n, o_.instances[size_t(n.instance)]);
        json j = json::object();
        std::string id = nodeId(go, false);
        if (!id.empty()) j["id"] = id;
        addComments(j, n.comments);
        Baseline::ObjectValues fresh;
        // An object named like its id needs no "name" key, and one without an id is taken to be
        // called `GameObject`. When the first pass gives an object named `crate` the id `crate`,
        // the second pass drops its name; if it had to become `crate2`, the name is still written.
        fresh.name = id.empty() ? "GameObject" : id;
        fresh.tag = "Untagged";
        objectKeys(j, go, fresh);

        json components = json::array();
        // Components come out in the order they have on the object now, filtered by what the file
        // listed, and not in the order of that list.
        std::unordered_set<ObjectId> listed(n.components.begin(), n.components.end());
        RefKey live = [this](ObjectId x) { return liveKey(x, nullptr); };
        for (auto& c : go.components()) {
            if (!listed.count(c->id()) || !c->type()) continue;
            components.push_back(componentJson(*c));
        }
        for (auto& c : go.components())
            if (!dynamic_cast<Transform*>(c.get()) && !listed.count(c->id())) ++runtimeComponents_;
        if (!components.empty()) j["components"] = std::move(components);
        json kids = children(go);
        if (!kids.empty()) j["children"] = std::move(kids);
        if (runtimeComponents_) {
            note(std::to_string(runtimeComponents_) + " component(s) added while playing to " +
                 objectPath(go) + " were left out");
            runtimeComponents_ = 0;
        }
        return j;
    }

    // A component the file lists, with the fields that differ from a new one.
    json componentJson(Component& c) {
        RefKey live = [this](ObjectId x) { return liveKey(x, nullptr); };
        json cj = json::object();
        cj["type"] = c.type()->name;
        if (std::string cid = componentId(c, false); !cid.empty()) cj["id"] = cid;
        const SceneOrigin::ComponentNode& cn = o_.components.at(c.id());
        addComments(cj, cn.comments);
        if (!c.enabled()) cj["enabled"] = false;
        json fields = json::object();
        // The comments go in first, because ordered_json keeps the order of insertion and they are
        // to stand above the values.
        addComments(fields, cn.fieldComments);
        // Both sides hold ids of the live scene, unlike in an instance, so the same key function
        // serves for both.
        fields.update(fieldsJson(c, defaultsOf(*c.type()), live, live));
        if (!fields.empty()) cj["fields"] = std::move(fields);
        return cj;
    }

    json instanceNode(const GameObject& go, const SceneOrigin::Node& n, const SceneOrigin::Instance& in) {
        json j = json::object();
        j["template"] = in.templatePath;
        std::string id = nodeId(go, false);
        if (!id.empty()) j["id"] = id;
        addComments(j, n.comments);
        const Baseline& b = baseline(in.templatePath);
        // Without the template its overrides cannot be worked out, and a node without them would
        // lose the author's changes. This is therefore an error and not a note, and writeScene()
        // then returns no text.
        if (!b.ok) {
            errors_.push_back(objectPath(go) + ": its template " + in.templatePath + " cannot be read now");
            for (auto& e : b.errors)
                errors_.push_back(e);
            return j;
        }
        // The root is compared with the template's root, so its changes stand as keys of the
        // instance itself. The loop below skips it for that reason.
        objectKeys(j, go, b.objects.at(b.rootKey));

        RefKey live = [this, &in](ObjectId x) { return liveKey(x, &in); };
        RefKey base = [&b](ObjectId x) { return b.refKey(x); };
        json overrides = json::object();
        size_t gone = 0;
        // The order of the overrides in the text follows `in.order`, so it does not depend on how
        // `byKey` sorts its entries.
        for (const std::string& key : in.order) {
            auto made = in.byKey.find(key);
            if (made == in.byKey.end()) continue;
            json changes = json::object();
            if (auto bo = b.objects.find(key); bo != b.objects.end()) {
                auto* g = resolveAs<GameObject>(made->second);
                if (!g) {
                    ++gone;
                    continue;
                }
                if (g == &go) continue; // the root's own keys are the instance's
                objectKeys(changes, *g, bo->second);
            } else if (auto bc = b.components.find(key); bc != b.components.end()) {
                auto* c = resolveAs<Component>(made->second);
                if (!c) continue;
                if (c->enabled() != bc->second.enabled) changes["enabled"] = c->enabled();
                json fields = fieldsJson(*c, bc->second.fields, live, base, &bc->second.properties);
                if (!fields.empty()) changes["fields"] = std::move(fields);
            }
            if (changes.empty()) continue;
            // This comes after the comparison, so the note appears only for things that did
            // change. Untouched things without an id cause none.
            if (key[0] == '#') {
                Object* thing = ObjectTable::resolve(made->second);
                auto* g = dynamic_cast<GameObject*>(thing);
                auto* c = dynamic_cast<Component*>(thing);
                std::string what = g   ? objectPath(*g)
                                   : c ? objectPath(c->gameObject()) + ": " + c->type()->name
                                       : key;
                note(what + " has no id in " + in.templatePath + ", so its changes were not saved");
                continue;
            }
            overrides[key] = std::move(changes);
        }
        if (gone)
            note(objectPath(go) + ": " + std::to_string(gone) +
                 " object(s) its template makes are gone; loading makes them again");
        if (!overrides.empty()) j["overrides"] = std::move(overrides);
        // These are objects the file puts below the instance's root. Children the template makes
        // are passed over by children().
        json kids = children(go);
        if (!kids.empty()) j["children"] = std::move(kids);
        return j;
    }
};

} // namespace

// Writer is in an unnamed namespace, which a header cannot name. Deriving from it gives the nested
// type something to be, and the constructor is inherited as it is.
struct ScenePieceWriter::Impl : Writer {
    using Writer::Writer;
};

ScenePieceWriter::ScenePieceWriter(Scene& scene, const SceneOrigin& origin)
    : impl_(std::make_unique<Impl>(scene, origin)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
ScenePieceWriter::~ScenePieceWriter() = default;

void ScenePieceWriter::begin() {
    // Notes and errors add up over the pieces until the next call of this.
    impl_->beginPieces();
}

std::string ScenePieceWriter::object(const GameObject& go) {
    return layoutJson(impl_->objectPiece(go));
}

std::string ScenePieceWriter::component(Component& c) {
    return layoutJson(impl_->componentPiece(c));
}

std::optional<std::string> ScenePieceWriter::member(Object& target, const std::vector<std::string>& path) {
    auto j = impl_->memberPiece(target, path);
    // Either the path leads to nothing the writer knows, or the file cannot hold the value. In the
    // second case notes() says why.
    if (!j) return std::nullopt;
    return layoutJson(*j);
}

const std::unordered_map<ObjectId, std::string>& ScenePieceWriter::idsGiven() const {
    return impl_->idsGiven();
}

const std::vector<std::string>& ScenePieceWriter::notes() const {
    return impl_->notes();
}

const std::vector<std::string>& ScenePieceWriter::errors() const {
    return impl_->errors();
}

SceneWriteResult writeScene(Scene& scene, const SceneOrigin& origin) {
    SceneWriteResult result;
    Writer writer(scene, origin);
    // The first pass finds which objects need ids given; the second writes them.
    writer.document(result.notes, result.errors);
    // document() starts its lists anew, so the result holds the notes and errors of this pass
    // alone and none appears twice.
    json doc = writer.document(result.notes, result.errors);
    // With errors the text stays empty, so an incomplete document cannot be taken for a finished
    // one.
    if (!result.errors.empty()) return result;
    result.text = layoutJson(doc);
    checkWrittenScene(result, origin);
    return result;
}

void checkWrittenScene(SceneWriteResult& result, const SceneOrigin& origin) {
    std::string name = origin.fileName.empty() ? std::string("scene.json") : origin.fileName;
    // What loading would refuse: a name that resolves to nothing is check's
    // to point out, and saving it keeps what the author has.
    for (auto& e : checkSceneText(result.text, name, nullptr, CheckDepth::Loader))
        result.errors.push_back("the saved text would be refused: " + e);
}

SceneWriteResult replaceWithWritten(SceneWriteResult result, const fs::path& file) {
    // A result that is not ok is handed on as it is, and the file on disk stays untouched.
    if (!result.ok()) return result;
    std::string why;
    if (!replaceFile(file, result.text, why))
        result.errors.push_back(displayPath(file) + ": cannot be written: " + why);
    return result;
}

SceneWriteResult saveScene(Scene& scene, const SceneOrigin& origin, const fs::path& file) {
    // The text is complete and checked before the file is touched, so a scene that cannot be
    // written leaves the earlier file in place.
    return replaceWithWritten(writeScene(scene, origin), file);
}

} // namespace peel
