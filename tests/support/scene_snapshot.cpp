/*
 * Flattens a scene into a list of labelled values and compares two such lists, so that scenes
 * built separately can be checked against each other. A first walk gives objects and components a
 * text position by id; a second walk records their state, with references replaced by those
 * positions and assets and shared records by descriptions of their content. The comparison pairs
 * entries by index, so their order counts as much as their values.
 */
#include "support/scene_snapshot.h"

#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_registry.h"

namespace peel::test {
namespace {

struct Places {
    std::unordered_map<ObjectId, std::string> of;

    // Children are passed the bare index path, without names: the first child of root 2 gets
    // "2/0", and its own name is added only in its own entry.
    void add(const GameObject& go, const std::string& place) {
        std::string here = place + " " + go.name();
        of[go.id()] = here;
        const auto& components = go.components();
        for (size_t i = 0; i < components.size(); ++i)
            of[components[i]->id()] = here + " #" + std::to_string(i) + " " +
                                      (components[i]->type() ? components[i]->type()->name : "?");
        const auto& children = go.transform().children();
        for (size_t i = 0; i < children.size(); ++i)
            add(children[i]->gameObject(), place + "/" + std::to_string(i));
    }
};

// Rewrites a value so that it holds no addresses, which would differ between two scenes even when
// their content agrees. Lists, records and shared objects are rewritten recursively, so a
// reference nested in them is replaced too.
Value plain(const Value& v, const Places& places) {
    switch (v.kind()) {
    case ValueKind::Object: {
        Object* o = v.object();
        if (!o) return Value(std::string("ref: none"));
        auto it = places.of.find(o->id());
        // Targets that the walk from the roots did not reach share this one text, so they compare
        // equal.
        return Value(std::string("ref: ") + (it == places.of.end() ? "outside the scene" : it->second));
    }
    case ValueKind::Asset: {
        auto& a = *v.as<std::shared_ptr<Asset>>();
        if (!a) return Value(std::string("asset: none"));
        // An asset without a path has only its name to be told apart by.
        return Value("asset: " + (a->path.empty() ? "made while running, " + a->name : a->path));
    }
    case ValueKind::Shared: {
        auto& s = *v.as<SharedValue>();
        if (!s.pointer || !s.type) return Value(std::string("shared: none"));
        RecordValue r{s.type, {}};
        for (const FieldInfo* f : s.type->allFields())
            r.fields.emplace_back(f->name, plain(f->get(s.pointer.get()), places));
        return Value(std::move(r));
    }
    case ValueKind::List: {
        std::vector<Value> out;
        for (auto& item : *v.as<std::vector<Value>>())
            out.push_back(plain(item, places));
        return Value(std::move(out));
    }
    case ValueKind::Record: {
        // Works on a copy, as the input is const; field names and their order stay as they were.
        RecordValue r = *v.as<RecordValue>();
        for (auto& [name, value] : r.fields)
            value = plain(value, places);
        return Value(std::move(r));
    }
    default:
        return v;
    }
}

void capture(const GameObject& go, const Places& places, SceneSnapshot& out) {
    // Throws if the object has no place yet, so the places must be complete before the capture
    // starts.
    const std::string& here = places.of.at(go.id());
    const Transform& t = go.transform();
    auto add = [&](const std::string& what, Value v) {
        out.entries.push_back({here + ": " + what, std::move(v)});
    };
    add("tag", Value(go.tag()));
    add("layer", Value(go.layer()));
    add("active", Value(go.activeSelf()));
    add("position", Value(t.localPosition()));
    add("rotation", Value(t.localRotation()));
    add("scale", Value(t.localScale()));
    const auto& components = go.components();
    // Slot 0 is left out, while the numbering keeps the real slots, so "#1" here is the same
    // component as "#1" in a reference.
    for (size_t i = 1; i < components.size(); ++i) {
        Component& c = *components[i];
        const TypeInfo* type = c.type();
        std::string name = (type ? type->name : std::string("?")) + "#" + std::to_string(i);
        add(name + ".enabled", Value(c.enabled()));
        // Without type information there are no fields to list, so only the enabled flag is
        // recorded.
        if (!type) continue;
        // The getters take an untyped address, and a void pointer can't be adjusted later, so the
        // conversion to the Object base has to come first.
        void* self = static_cast<void*>(static_cast<Object*>(&c));
        for (const FieldInfo* f : type->allFields())
            add(name + "." + f->name, plain(f->get(self), places));
    }
    for (Transform* child : t.children())
        capture(child->gameObject(), places, out);
}

// Recurses into lists and records itself instead of using their ==, so that a rotation nested
// inside them gets the same tolerance as one at the top. Values of different kinds are never
// equal.
bool sameEntry(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case ValueKind::Quat:
        return math::approximately(*a.as<Quat>(), *b.as<Quat>());
    case ValueKind::List: {
        auto& x = *a.as<std::vector<Value>>();
        auto& y = *b.as<std::vector<Value>>();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameEntry(x[i], y[i])) return false;
        return true;
    }
    case ValueKind::Record: {
        auto& x = *a.as<RecordValue>();
        auto& y = *b.as<RecordValue>();
        if (x.type != y.type || x.fields.size() != y.fields.size()) return false;
        for (size_t i = 0; i < x.fields.size(); ++i)
            if (x.fields[i].first != y.fields[i].first || !sameEntry(x.fields[i].second, y.fields[i].second))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

SceneSnapshot SceneSnapshot::of(const Scene& scene) {
    // Filled for the whole scene before anything is captured, because a component may refer to an
    // object that comes later in the walk.
    Places places;
    const auto& roots = scene.roots();
    for (size_t i = 0; i < roots.size(); ++i)
        places.add(roots[i]->gameObject(), std::to_string(i));
    SceneSnapshot out;
    for (Transform* r : roots)
        capture(r->gameObject(), places, out);
    return out;
}

std::vector<std::string> SceneSnapshot::differences(const SceneSnapshot& a, const SceneSnapshot& b,
                                                    size_t most) {
    std::vector<std::string> out;
    size_t n = std::max(a.entries.size(), b.entries.size());
    // Runs to the longer list, so surplus entries on either side are reported, and stops once the
    // limit of lines is reached.
    for (size_t i = 0; i < n && out.size() < most; ++i) {
        if (i >= a.entries.size()) {
            out.push_back("only in the second: " + b.entries[i].where);
            continue;
        }
        if (i >= b.entries.size()) {
            out.push_back("only in the first: " + a.entries[i].where);
            continue;
        }
        const Entry& x = a.entries[i];
        const Entry& y = b.entries[i];
        if (x.where != y.where) {
            out.push_back(x.where + " stands where the second has " + y.where);
            break; // everything after is shifted
        }
        if (!sameEntry(x.value, y.value))
            out.push_back(x.where + ": " + x.value.toString() + " / " + y.value.toString());
    }
    return out;
}

} // namespace peel::test
