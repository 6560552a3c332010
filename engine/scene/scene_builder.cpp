/*
 * Turns a parsed plan into live objects in two passes. The first creates the objects and
 * components and writes their pointers and ids into the plan; the second sets their members, so a
 * reference can name an object that comes later in the file. Errors are collected along the way,
 * and a single one undoes the load. Recording walks the same plan afterwards and turns the stored
 * ids into a SceneOrigin, either inside build() or later through record().
 */
#include "engine/scene/scene_builder.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/event_list.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_parser.h"

namespace peel {

using json = Json;

namespace {

// What the file made, for writing it back.

SceneOrigin::Comments comments(const json& j) {
    SceneOrigin::Comments out;
    for (auto& [key, value] : j.items())
        out.emplace_back(key, value.dump());
    return out;
}

// A negative component index stands for the object itself; {plan, 0} gives the id of its first
// component. The ids are there only once buildObject has run.
ObjectId builtId(const std::pair<ObjectPlan*, int>& target) {
    auto [plan, component] = target;
    return component >= 0 ? plan->components[size_t(component)]->builtId : plan->builtId;
}

// Members set through a field are left out; only those set through a property are listed.
void recordProperties(SceneOrigin& o, const ComponentPlan& c) {
    for (auto& m : c.members)
        if (m.property) o.propertiesSet[c.builtId].push_back(m.name);
}

// Gives the objects, transforms and components of an instance their keys. An id from `named` wins;
// otherwise the place is the key. The root's place is "#", its first child "#0", that child's
// third child "#0/2", and the second component there "#0/2:1". Places are built from places, not
// from keys, so naming an object leaves the fallback keys below it as they were.
void keyTree(SceneOrigin::Instance& in, SceneOrigin& o,
             const std::unordered_map<ObjectId, std::string>& named, ObjectPlan& p, const std::string& place,
             size_t children) {
    auto add = [&](ObjectId id, const std::string& fallback) {
        auto it = named.find(id);
        const std::string& key = it != named.end() ? it->second : fallback;
        in.keyOf[id] = key;
        in.byKey[key] = id;
        in.order.push_back(key);
        return key;
    };
    std::string key = add(p.builtId, place);
    add(p.builtTransformId, key + SceneOrigin::transformSuffix);
    for (size_t i = 0; i < p.components.size(); ++i) {
        add(p.components[i]->builtId, place + ":" + std::to_string(i));
        recordProperties(o, *p.components[i]);
    }
    // `children` limits only the object the walk starts at, where children beyond the template's
    // may follow; further down the full count is passed.
    for (size_t i = 0; i < children; ++i) {
        std::string childPlace = (place == "#" ? place : place + "/") + std::to_string(i);
        keyTree(in, o, named, *p.children[i], childPlace, p.children[i]->children.size());
    }
}

} // namespace

SceneBuilder::SceneBuilder(Scene& scene, ScenePlan& plan, std::string fileName)
    : scene_(scene), plan_(plan), fileName_(std::move(fileName)) {}

// With `origin`, what the file made is remembered there (before anything wakes).
SceneLoadResult SceneBuilder::build(Transform* parent, const SceneLoadOptions* options, SceneOrigin* origin) {
    SceneLoadResult result;
    std::vector<Ref<GameObject>> made;
    {
        // The scope spans both passes, the cleanup and the beforeWake call, and ends with this
        // block.
        Scene::ConstructionScope construction(scene_);
        try {
            for (auto& r : plan_.roots) {
                buildObject(*r, parent);
                made.emplace_back(r->built);
                result.roots.push_back(r->built);
            }
            // Held templates are built under one inactive object. It goes into `made`, so it is
            // destroyed on failure and passed to beforeWake, but it is not among the result's
            // roots.
            if (!plan_.holder.empty()) {
                GameObject& h = scene_.createObject(templateHolderName);
                h.setActive(false);
                holderId_ = h.id();
                made.emplace_back(h);
                for (auto& t : plan_.holder)
                    buildObject(*t, &h.transform());
            }
            // Starts only when the roots and the held templates all exist, since a member may
            // refer to either.
            for (auto& r : plan_.roots)
                setMembers(*r);
            for (auto& t : plan_.holder)
                setMembers(*t);
            // Done before beforeWake, which may destroy objects, so the origin describes what the
            // file made.
            if (origin && errors_.empty()) record(*origin);
        } catch (const std::exception& e) {
            errors_.push_back(fileProblem(fileName_, "", std::string("loading failed: ") + e.what()));
        } catch (...) {
            errors_.push_back(fileProblem(fileName_, "", "loading failed"));
        }
        if (!errors_.empty()) {
            for (auto& m : made)
                if (m) scene_.destroyImmediate(*m);
            result.roots.clear();
        } else if (options && options->beforeWake) {
            std::vector<GameObject*> roots;
            for (auto& m : made)
                if (m) roots.push_back(m.get());
            options->beforeWake(roots);
            std::erase_if(result.roots, [](GameObject* g) { return !ObjectTable::resolve(g->id()); });
        }
    }
    result.errors = std::move(errors_);
    return result;
}

void SceneBuilder::buildObject(ObjectPlan& p, Transform* parent) {
    GameObject& go = scene_.createObject(p.name, parent);
    p.built = &go;
    // The ids are stored beside the pointer so that recording can work from the plan without
    // touching the objects.
    p.builtId = go.id();
    p.builtTransformId = go.transform().id();
    go.setTag(p.tag);
    go.setLayer(p.layer);
    Transform& t = go.transform();
    t.setLocalPosition(p.position);
    t.setLocalRotation(p.rotation);
    t.setLocalScale(p.scale);
    go.setActive(p.active);
    for (auto& c : p.components) {
        Component& made = go.addComponent(*c->type);
        c->built = &made;
        c->builtId = made.id();
        if (!c->enabled) made.setEnabled(false);
    }
    for (auto& child : p.children)
        buildObject(*child, &t);
}

void SceneBuilder::setMembers(ObjectPlan& p) {
    for (auto& c : p.components) {
        // The accessors take a void*, so the pointer is first converted to Object*; a derived
        // pointer may hold a different address.
        void* self = static_cast<void*>(static_cast<Object*>(c->built));
        for (auto& m : c->members) {
            Value current;
            // Only a record needs the present value, as the base for the keys the file leaves out.
            if (m.value.kind == ValuePlan::Kind::Record)
                current = m.field ? m.field->get(self) : m.property->get(self);
            std::string refusal;
            // A false return and an exception both become an error at the member's own place in
            // the file. The loop goes on, so one load can report several bad members.
            try {
                Value v = toValue(m.value, &current);
                if (!(m.field ? m.field->set(self, v) : m.property->set(self, v)))
                    refusal = "the value does not fit";
            } catch (const std::exception& e) {
                refusal = e.what();
            } catch (...) {
                refusal = "the setter failed";
            }
            if (!refusal.empty())
                errors_.push_back(fileProblem(
                    m.file, m.ptr, c->type->name + "." + m.name + " refused the value: " + refusal));
        }
    }
    for (auto& child : p.children)
        setMembers(*child);
}

// A reference without a built object gives an empty id. `transform` is tested before the component
// index, and a negative index means the object itself.
ObjectId SceneBuilder::refId(const RefPlan& r) {
    if (!r.object || !r.object->built) return {};
    GameObject& go = *r.object->built;
    if (r.transform) return go.transform().id();
    if (r.component >= 0) return r.object->components[size_t(r.component)]->built->id();
    return go.id();
}

// Converts a planned value, calling itself for nested ones. `current` matters only to a record;
// the other kinds ignore it.
Value SceneBuilder::toValue(const ValuePlan& v, const Value* current) {
    switch (v.kind) {
    case ValuePlan::Kind::Plain:
        return v.plain;
    case ValuePlan::Kind::Ref:
        return Value(refId(*v.ref));
    case ValuePlan::Kind::List: {
        std::vector<Value> items;
        items.reserve(v.items.size());
        for (auto& i : v.items)
            items.push_back(toValue(i, nullptr));
        return Value(std::move(items));
    }
    case ValuePlan::Kind::Record: {
        // Starts from a copy of the present record, so unmentioned fields keep their values: with
        // {a: 1, b: 2} present and only b: 5 planned, the result is {a: 1, b: 5}. Without a
        // present record it starts from newRecord.
        Value base = current && current->as<RecordValue>() ? *current : Value(newRecord(*v.type));
        RecordValue& r = *base.as<RecordValue>();
        for (auto& f : v.fields) {
            Value* slot = r.find(f.field->name);
            // The slot is passed on as the present value, so a record inside a record is merged in
            // the same way.
            Value next = toValue(f.value, slot);
            if (slot)
                *slot = std::move(next);
            else
                r.fields.emplace_back(f.field->name, std::move(next));
        }
        return base;
    }
    case ValuePlan::Kind::Shared: {
        // Starts from a newly created object, not from the one the member holds now. Records
        // inside it are merged with what the new object contains.
        auto pointer = v.type->createShared();
        for (auto& f : v.fields) {
            Value cur;
            if (f.value.kind == ValuePlan::Kind::Record) cur = f.field->get(pointer.get());
            f.field->set(pointer.get(), toValue(f.value, &cur));
        }
        return Value(SharedValue{v.type, pointer});
    }
    case ValuePlan::Kind::Events: {
        std::vector<Value> calls;
        for (auto& c : v.calls) {
            // A call becomes a record of target, method and argument; a call without an argument
            // gets an empty Value.
            RecordValue r{&TypeRegistry::of<PersistentCall>(), {}};
            r.fields.emplace_back("target", Value(refId(c.target)));
            r.fields.emplace_back("method", Value(c.method));
            r.fields.emplace_back("argument", c.argumentValue ? toValue(*c.argumentValue, nullptr) : Value());
            calls.emplace_back(std::move(r));
        }
        return Value(std::move(calls));
    }
    }
    return {};
}

// What the file made, for writing it back.

void SceneBuilder::record(SceneOrigin& o) {
    // Needs a finished build, but reads only the plan and the stored ids, so a worker can run it
    // after the load.
    o.fileName = fileName_;
    o.holder = holderId_;
    o.documentComments = comments(plan_.documentComments);
    for (auto& r : plan_.roots) {
        o.roots.push_back(r->builtId);
        recordNode(o, *r);
    }
    for (auto& [id, target] : plan_.fileScope->ids)
        o.ids.emplace(id, builtId(target));
    // Templates that were not built have no id to give and are skipped.
    for (auto& [path, plan] : plan_.holderByPath)
        if (plan && plan->built) o.held.emplace(path, plan->builtId);
}

void SceneBuilder::recordNode(SceneOrigin& o, ObjectPlan& p) {
    SceneOrigin::Node n;
    n.id = p.ownId;
    n.comments = comments(p.comments);
    n.pointer = p.ptr;
    size_t first = 0;
    // An instance's components and template children are covered by recordInstance; only children
    // added after them get nodes of their own. With templateChildren 3 and five children, those
    // are indexes 3 and 4.
    if (!p.templatePath.empty()) {
        n.instance = recordInstance(o, p);
        first = p.templateChildren;
    } else {
        for (auto& c : p.components) {
            ObjectId id = c->builtId;
            n.components.push_back(id);
            o.components[id] = {c->ownId, comments(c->comments), comments(c->fieldComments), c->ptr};
            recordProperties(o, *c);
        }
    }
    o.nodes.emplace(p.builtId, std::move(n));
    for (size_t i = first; i < p.children.size(); ++i)
        recordNode(o, *p.children[i]);
}

int SceneBuilder::recordInstance(SceneOrigin& o, ObjectPlan& p) {
    SceneOrigin::Instance in;
    in.templatePath = p.templatePath;
    in.root = p.builtId;
    // The shortest of an object's ids inside the template names it.
    std::unordered_map<ObjectId, std::string> named;
    // Ids of equal length are decided by alphabetical order, so the choice does not depend on the
    // order of the map: "hinge" wins over "door/hinge", and "aa" over "ab".
    for (auto& [id, target] : p.inner->ids) {
        ObjectId made = builtId(target);
        auto it = named.find(made);
        if (it == named.end() || id.size() < it->second.size() ||
            (id.size() == it->second.size() && id < it->second))
            named[made] = id;
    }
    keyTree(in, o, named, p, "#", p.templateChildren);
    // Taken before the push_back below, so it is the position this instance will have.
    int index = int(o.instances.size());
    for (auto& [made, key] : in.keyOf)
        o.madeBy[made] = index;
    o.instances.push_back(std::move(in));
    return index;
}

SceneLoadResult buildSceneDocument(Scene& scene, SceneParser& parser, std::string_view text,
                                   const std::string& fileName, const SceneLoadOptions& options) {
    // A failed parse returns before a builder exists, so the scene is left untouched.
    if (parser.failed()) return SceneLoadResult{parser.errors, {}, parser.warnings, nullptr};
    SceneBuilder builder(scene, parser.plan(), fileName);
    auto origin = std::make_shared<SceneOrigin>();
    SceneLoadResult result = builder.build(nullptr, &options, origin.get());
    result.warnings = parser.warnings;
    // The origin is attached only on success, with its own copy of the text, since `text` is a
    // view into the caller's memory.
    if (result.ok()) {
        origin->text = std::string(text);
        result.origin = std::move(origin);
    }
    return result;
}

} // namespace peel
