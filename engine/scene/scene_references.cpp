// The parser's second pass, once every object of the file is planned: each
// reference finds what it names and is checked against the member's type, each
// listener finds its operation and reads its constant argument, and scales
// that would break colliders are reported.
#include "engine/scene/scene_parser.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/listener_method.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"

namespace peel {

namespace {

const TypeInfo& gameObjectType() {
    return TypeRegistry::of<GameObject>();
}
const TypeInfo& transformType() {
    return TypeRegistry::of<Transform>();
}
const TypeInfo& objectType() {
    return TypeRegistry::of<Object>();
}

} // namespace

// Runs after every root and holder object is planned, since a reference may name an object that
// comes later in the file. Problems are collected rather than stopping the pass, so one run
// reports as many as it can.
void SceneParser::resolveAll() {
    for (auto& r : plan_.roots)
        resolveObject(*r);
    for (auto& h : plan_.holder)
        resolveObject(*h);
    for (auto& r : plan_.roots)
        checkScale(*r);
    for (auto& h : plan_.holder)
        checkScale(*h);
    // Waits until roots and holder have both been walked, because only then are the counts final.
    // Each file gets one warning, placed at the first mirrored object met.
    for (auto& [file, mirrored] : mirrored_)
        warnings.push_back(fileProblem(
            file, mirrored.first,
            "a negative scale mirrors what is drawn, but the colliders of this object and "
            "below it keep their unmirrored shape" +
                (mirrored.second > 1 ? " (" + std::to_string(mirrored.second) + " such objects in this file)"
                                     : std::string())));
}

// A scale that matters to colliders, on this object or one below it. Zero
// makes a shape of nothing (objects fall through it); a mirror is legitimate
// for what is drawn, so it is only pointed out, once per file.
bool SceneParser::checkScale(ObjectPlan& o) {
    // Looked up once by name; when no such type is registered, no object counts as having
    // colliders and no scale is reported.
    static const TypeInfo* collider = TypeRegistry::find("Collider");
    bool colliders = false;
    for (auto& c : o.components)
        colliders = colliders || (collider && c->type->isA(*collider));
    // The recursive call stands left of the ||: the other way round, an object with its own
    // collider would skip its children, and their scales would go unchecked.
    for (auto& child : o.children)
        colliders = checkScale(*child) || colliders;
    // An object whose scale was never set has nothing to report, but still tells its parent about
    // colliders, because the parent's scale reaches them too.
    if (!colliders || o.scalePtr.empty()) return colliders;
    const Vec3& s = o.scale;
    // Zero is tested first, so a scale of (0, -1, 1) is an error and is not counted as a mirror as
    // well.
    if (s.x == 0 || s.y == 0 || s.z == 0) {
        error(o.scaleFile, o.scalePtr,
              "expected a scale without zero components: the colliders of this object and below it would "
              "have no "
              "size");
    } else if (s.x < 0 || s.y < 0 || s.z < 0) {
        // emplace leaves an existing entry alone, so the first place stays while the count grows.
        // Children are visited before their parent: a mirrored parent over one mirrored child with
        // colliders gives the child's pointer and a count of 2.
        auto [it, fresh] = mirrored_.emplace(o.scaleFile, std::make_pair(o.scalePtr, 0));
        ++it->second.second;
    }
    return colliders;
}

void SceneParser::resolveObject(ObjectPlan& o) {
    for (auto& c : o.components)
        for (auto& m : c->members)
            resolveValue(m.value);
    for (auto& child : o.children)
        resolveObject(*child);
}

// Walks nested values down to their references and calls. The result of resolveRef is not needed
// here, as a reference that fails simply stays unresolved.
void SceneParser::resolveValue(ValuePlan& v) {
    switch (v.kind) {
    case ValuePlan::Kind::Plain:
        break;
    case ValuePlan::Kind::Ref:
        resolveRef(*v.ref);
        break;
    case ValuePlan::Kind::List:
        for (auto& i : v.items)
            resolveValue(i);
        break;
    case ValuePlan::Kind::Record:
    case ValuePlan::Kind::Shared:
        for (auto& f : v.fields)
            resolveValue(f.value);
        break;
    case ValuePlan::Kind::Events:
        for (auto& c : v.calls)
            resolveCall(c);
        break;
    }
}

bool SceneParser::lookup(RefPlan& r, ObjectPlan*& object, int& component) {
    if (!r.holderPath.empty()) {
        object = plan_.holderByPath[r.holderPath];
        component = -1;
        return object != nullptr;
    }
    // Ids are searched only in the reference's own scope, so the same id in two template instances
    // names a different object in each.
    auto it = r.scope->ids.find(r.id);
    if (it == r.scope->ids.end()) {
        std::vector<std::string> names;
        for (auto& [n, t] : r.scope->ids)
            names.push_back(n);
        error(r.file, r.ptr,
              "no object or component with id " + inQuotes(r.id) + " in this file" + didYouMean(r.id, names));
        return false;
    }
    object = it->second.first;
    component = it->second.second;
    return true;
}

// On success fills in the target: `component` is an index into the object's components, or -1 with
// `transform` telling its Transform from the object itself. `resolved` is set only when the type
// fits.
bool SceneParser::resolveRef(RefPlan& r) {
    if (r.resolved) return true;
    ObjectPlan* object = nullptr;
    int component = -1;
    if (!lookup(r, object, component)) return false;
    const TypeInfo* want = r.expected.type;
    std::string name = r.holderPath.empty() ? inQuotes(r.id) : "template " + inQuotes(r.holderPath);
    if (component >= 0) {
        const TypeInfo* have = object->components[size_t(component)]->type;
        if (!want || want == &objectType() || have->isA(*want)) {
            r.object = object;
            r.component = component;
            r.resolved = true;
            return true;
        }
        // A component of the wrong type may still stand for its object, but only where a
        // GameObject or a Transform is wanted. The id of a Rigidbody thus serves a Transform
        // member, while for a Collider member it is an error.
        if ((!want->isComponent && want != &gameObjectType()) ||
            (want->isComponent && !transformType().isA(*want))) {
            error(r.file, r.ptr,
                  "expected a reference to a " + typeLabel(want) + ", but " + name + " is a " + have->name +
                      rightIdHint(r, *object, *want));
            return false;
        }
        // A scene object or its Transform: the component stands for its object.
    }
    r.object = object;
    if (!want || want == &objectType() || want == &gameObjectType()) {
        r.resolved = true;
        return true;
    }
    // The Transform is marked by a flag, not an index. The test asks whether a Transform fits the
    // wanted type, so a base type of Transform also ends here, before the components are searched.
    if (transformType().isA(*want)) {
        r.transform = true;
        r.resolved = true;
        return true;
    }
    if (want->isComponent) {
        // The first fitting component in plan order wins. With two colliders on the object, its id
        // gives a Collider member the first; the second has to be named by an id of its own.
        for (size_t i = 0; i < object->components.size(); ++i)
            if (object->components[i]->type->isA(*want)) {
                r.component = int(i);
                r.resolved = true;
                return true;
            }
        error(r.file, r.ptr,
              "expected a reference to a " + want->name + ", but the object " + name + " has no " +
                  want->name);
        return false;
    }
    error(r.file, r.ptr, "expected a reference to a " + typeLabel(want) + ", but " + name + " is an object");
    return false;
}

// Which id of the file would give a member of type `want` on that object.
std::string SceneParser::rightIdHint(const RefPlan& r, const ObjectPlan& object, const TypeInfo& want) {
    if (!want.isComponent || !r.scope) return "";
    std::string objectId;
    // A component id of the wanted type ends the search at once; ids of the object itself are only
    // remembered, the shortest winning, for the weaker hint further down.
    for (auto& [id, target] : r.scope->ids) {
        if (target.first != &object) continue;
        if (target.second < 0) {
            if (objectId.empty() || id.size() < objectId.size()) objectId = id;
        } else if (object.components[size_t(target.second)]->type->isA(want)) {
            return " (name " + inQuotes(id) + ", the " + want.name + " of the same object)";
        }
    }
    bool has = false;
    for (auto& c : object.components)
        has = has || c->type->isA(want);
    if (!has) return " (its object has no " + want.name + ")";
    if (!objectId.empty())
        return " (name the object " + inQuotes(objectId) + " to take its " + want.name + ")";
    return " (give the " + want.name + " of its object an id and name that)";
}

// Works in a fixed order: the target gives the type, the type gives the method, and the method
// gives the type by which the constant argument is read.
void SceneParser::resolveCall(CallPlan& c) {
    if (!resolveRef(c.target)) return;
    ObjectPlan& o = *c.target.object;
    const TypeInfo* type =
        c.target.component >= 0 ? o.components[size_t(c.target.component)]->type : &gameObjectType();
    ListenerMethod method = findListenerMethod(*type, c.method);
    // GameObject's own methods come first, then the components in order. Storing the index turns
    // the call's target from the object into that component.
    if (!method && c.target.component < 0) {
        // An object target: the first of its components that answers.
        for (size_t i = 0; i < o.components.size() && !method; ++i)
            if ((method = findListenerMethod(*o.components[i]->type, c.method))) {
                c.target.component = int(i);
                type = o.components[i]->type;
            }
    }
    if (!method) {
        std::vector<std::string> names;
        for (const TypeInfo* t = type; t; t = t->base)
            for (auto& x : t->operations)
                names.push_back(x.name);
        error(c.file, jsonAt(c.ptr, "method"),
              typeLabel(type) + " has no operation or settable member " + inQuotes(c.method) +
                  didYouMean(c.method, names));
        return;
    }
    if (!c.argument) return;
    const ValueType* argType = method.settableType();
    if (const OperationInfo* op = method.operation) {
        if (op->parameters.empty()) {
            error(c.file, jsonAt(c.ptr, "argument"), type->name + "." + c.method + " takes no argument");
            return;
        }
        if (op->parameters.size() > 1) {
            error(c.file, jsonAt(c.ptr, "argument"),
                  type->name + "." + c.method + " takes " + std::to_string(op->parameters.size()) +
                      " arguments; a constant argument fits operations of one parameter");
            return;
        }
        argType = &op->parameters[0];
    }
    // Null can stand for an absent object, asset or shared value; for other kinds, such as a
    // number, it is refused here before parsing.
    if (c.argument->is_null() && argType->kind != ValueKind::Object && argType->kind != ValueKind::Asset &&
        argType->kind != ValueKind::Shared) {
        error(c.file, jsonAt(c.ptr, "argument"),
              "expected " + argType->describe() +
                  ", got null (leave \"argument\" out to pass the event's arguments)");
        return;
    }
    auto v = parseValue(*c.argument, *argType, c.file, jsonAt(c.ptr, "argument"), c.scope, c.depth + 1);
    if (!v) return;
    c.argumentValue = std::make_shared<ValuePlan>(std::move(*v));
    // The argument was parsed only now, so the walk over the members has not seen references
    // inside it; they are resolved here.
    resolveValue(*c.argumentValue);
}

} // namespace peel
