// Deep copies of scene objects through the registry: every stored field of
// every component is copied, and references that pointed inside the original
// are pointed at the copy's own counterparts.
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/misuse.h"
#include "engine/reflect/type_registry.h"

namespace peel {
namespace {

using IdMap = std::unordered_map<ObjectId, ObjectId>;

// What one clone has copied so far: objects by id, and records held by
// reference by address, so that a record named from several places (or from
// itself) is copied once and stays one record in the copy.
struct CloneMap {
    IdMap objects;
    std::unordered_map<const void*, std::shared_ptr<void>> shared;
};

Value remap(const Value& v, CloneMap& map);

Value copyShared(const SharedValue& s, CloneMap& map) {
    if (!s.pointer || !s.type || !s.type->createShared) return Value(s);
    if (auto it = map.shared.find(s.pointer.get()); it != map.shared.end())
        return Value(SharedValue{s.type, it->second});
    // The copy belongs to the clone: a second layout does not drive the first.
    std::shared_ptr<void> fresh = s.type->createShared();
    map.shared.emplace(s.pointer.get(), fresh);
    for (const FieldInfo* f : s.type->allFields())
        f->set(fresh.get(), remap(f->get(s.pointer.get()), map));
    return Value(SharedValue{s.type, fresh});
}

Value remap(const Value& v, CloneMap& map) {
    switch (v.kind()) {
    case ValueKind::Object: {
        auto it = map.objects.find(*v.as<ObjectId>());
        return it == map.objects.end() ? v : Value(it->second);
    }
    case ValueKind::List: {
        std::vector<Value> out;
        for (auto& e : *v.as<std::vector<Value>>())
            out.push_back(remap(e, map));
        return Value(std::move(out));
    }
    case ValueKind::Record: {
        RecordValue r = *v.as<RecordValue>();
        for (auto& [n, field] : r.fields)
            field = remap(field, map);
        return Value(std::move(r));
    }
    case ValueKind::Shared:
        return copyShared(*v.as<SharedValue>(), map);
    default:
        return v;
    }
}

struct Pair {
    const Component* from;
    Component* to;
};

GameObject& copyTree(Scene& scene, const GameObject& src, Transform* parent, IdMap& map,
                     std::vector<Pair>& pairs) {
    GameObject& dst = scene.createObject(src.name(), parent);
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    dst.setActive(src.activeSelf());
    Transform& t = dst.transform();
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    map[src.id()] = dst.id();
    map[src.transform().id()] = t.id();
    for (auto& c : src.components()) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        const TypeInfo* type = c->type();
        if (!type || !type->createComponent) {
            reportMisuse(c->typeName(), src.name(), "cannot be copied: its type is not registered");
            continue;
        }
        Component& copy = dst.addComponent(*type);
        copy.setEnabled(c->enabled());
        map[c->id()] = copy.id();
        pairs.push_back({c.get(), &copy});
    }
    for (Transform* child : src.transform().children())
        copyTree(scene, child->gameObject(), &t, map, pairs);
    return dst;
}

} // namespace

GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
    ConstructionScope scope(*this);
    CloneMap map;
    std::vector<Pair> pairs;
    GameObject& root = copyTree(*this, original, parent, map.objects, pairs);
    for (auto& [from, to] : pairs) {
        const TypeInfo* type = from->type();
        for (const FieldInfo* f : type->allFields())
            f->set(static_cast<void*>(static_cast<Object*>(to)),
                   remap(f->get(static_cast<const void*>(static_cast<const Object*>(from))), map));
    }
    return root;
}

GameObject& Scene::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    ConstructionScope scope(*this);
    GameObject& root = instantiate(original, parent);
    root.transform().setPositionAndRotation(position, rotation);
    return root;
}

} // namespace peel
