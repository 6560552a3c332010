/*
 * Copies values between members that are named by text, in two phases. Init follows each link's
 * object path, component type and member chain once and stores what it finds in a source and a
 * target side; Update then copies from one to the other each frame without looking up names again.
 * Plain values of equal kind are copied directly, and the rest go through a Value and a
 * conversion. A separate walk, explainSide, follows the same names to say what is wrong, both for
 * the warning in Init and for the scene check in checkNames.
 */
#include "kit/behaviours/parameter_linker_controller.h"

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/json_reader.h"
#include "kit/foundations/transform_extensions.h"

namespace peel {

using Link = ParameterLinkerController::ParameterLink;

namespace {

// A reference that points at nothing counts as empty just like no value at all. False, zero and
// empty text are real values and do not.
bool isNothing(const Value& v) {
    switch (v.kind()) {
    case ValueKind::None:
        return true;
    case ValueKind::Object:
        return v.object() == nullptr;
    case ValueKind::Shared:
        return !v.as<SharedValue>()->pointer;
    case ValueKind::Asset:
        return !*v.as<std::shared_ptr<Asset>>();
    default:
        return false;
    }
}

// A value made into something members can be read from: an object stays
// itself; a shared record or an asset is held by reference; anything copied
// by value (a vector, a plain record) becomes a copy of its own, so that a
// chain through it works on the copy taken now.
struct Held {
    // Set only when the holder is a scene object. GetNestedParameter then stores a Ref to it
    // instead of a bare pointer.
    Object* object = nullptr;
    // Owns the shared record, asset or copy that self points into. It stays empty for a scene
    // object, which is not kept alive from here.
    std::shared_ptr<void> kept;
    // The address that fields and properties are read from; null means the chain cannot go on.
    void* self = nullptr;
    const TypeInfo* type = nullptr;
};

// The type is taken from the value itself, not from the member that declared it, so the members of
// a derived object can be found too.
Held hold(const Value& v) {
    Held h;
    h.type = typeOfValue(v);
    switch (v.kind()) {
    case ValueKind::Object:
        h.object = v.object();
        h.self = h.object;
        return h;
    case ValueKind::Shared:
        h.kept = v.as<SharedValue>()->pointer;
        h.self = h.kept.get();
        return h;
    case ValueKind::Asset: {
        auto& asset = *v.as<std::shared_ptr<Asset>>();
        h.kept = asset;
        h.self = asset.get();
        return h;
    }
    case ValueKind::Record: {
        // The record's own type, filled from the value, so that its members
        // (and properties computed from them) read as they would on the original.
        if (!h.type || !h.type->createShared) return {};
        h.kept = h.type->createShared();
        h.self = h.kept.get();
        // Names that the type does not know are passed over, and members without an entry keep
        // what createShared gave them.
        for (auto& [name, field] : v.as<RecordValue>()->fields)
            if (const FieldInfo* f = h.type->findField(name)) f->set(h.self, field);
        return h;
    }
    default: {
        // The copy lives on the heap because self points into it and has to stay valid after this
        // function returns. Moving the shared pointer into kept afterwards does not move the
        // Value.
        auto copy = std::make_shared<Value>(v);
        h.self = copy->address();
        h.kept = std::move(copy);
        return h;
    }
    }
}

// Splits "a.b.c" into a, b and c, with last true only for c. A path without a dot gives one call
// with last true, even when it is empty. The callback cannot end the walk, so callers keep a flag
// and ignore the remaining segments.
template <class F> void forEachSegment(std::string_view path, F&& f) {
    size_t begin = 0;
    while (true) {
        size_t dot = path.find('.', begin);
        bool last = dot == std::string_view::npos;
        f(path.substr(begin, last ? std::string_view::npos : dot - begin), last);
        if (last) return;
        begin = dot + 1;
    }
}

// Calls f with a null pointer of the C++ type that holds a plain value of
// the kind (bool, int or float), so each plain access names the kinds once.
template <class F> decltype(auto) withPlainType(ValueKind kind, F&& f) {
    // Every kind other than Bool and Int is treated as float here, so callers may only pass one of
    // the three plain kinds. Any other kind would access the memory as the wrong type.
    switch (kind) {
    case ValueKind::Bool:
        return f(static_cast<bool*>(nullptr));
    case ValueKind::Int:
        return f(static_cast<int*>(nullptr));
    default:
        return f(static_cast<float*>(nullptr));
    }
}

Value loadPlain(const void* address, ValueKind kind) {
    return withPlainType(kind, [&]<class T>(T*) { return Value(*static_cast<const T*>(address)); });
}

// The value is already of the field's kind.
void storePlain(void* address, const Value& v) {
    withPlainType(v.kind(), [&]<class T>(T*) { *static_cast<T*>(address) = *v.as<T>(); });
}

// One plain value of the kind copied from one address to another.
void copyPlain(ValueKind kind, void* to, const void* from) {
    withPlainType(kind, [&]<class T>(T*) { *static_cast<T*>(to) = *static_cast<const T*>(from); });
}

// The pointer was an Object* before it became void*, so it has to be turned back into exactly that
// first. Going straight to Animator* would skip any address adjustment between the two classes.
Animator* animatorOf(void* holder) {
    return static_cast<Animator*>(static_cast<Object*>(holder));
}

// What one side of a link names, followed through the types the registry
// declares (and, where a reference holds an object, through that object's own
// type): the member's type at the end, or what resolves to nothing. A value
// that is empty now (a reference set by code) is followed by its declared type.
struct Explained {
    std::string problem; // empty when every name resolves
    ValueType type;      // the type written or read at the end
    bool known = false;  // the end was reached
    bool writable = true;
};

// Collects the names offered as suggestions, base types included. Fields that are events or not
// public are left out, since a link cannot name them.
void memberNames(const TypeInfo& type, std::vector<std::string>& out) {
    for (const TypeInfo* t = &type; t; t = t->base) {
        for (auto& f : t->fields)
            if (f.isPublic && !f.isEvent) out.push_back(f.name);
        for (auto& p : t->properties)
            out.push_back(p.name);
    }
}

// `asleep`: the scene is built for `peelrun check` and nothing in it is
// active yet, so a scene-wide path looks among inactive objects too.
Transform* findFrom(Transform& start, const std::string& path, bool asleep) {
    if (asleep && path.starts_with("/")) {
        // The leading slash is cut off for the scene search, so "/Room/Lamp" is looked up as
        // "Room/Lamp".
        GameObject* found = start.gameObject().scene().find(std::string_view(path).substr(1), true);
        return found ? &found->transform() : nullptr;
    }
    return TransformExtensions::FindByPath(start, path);
}

// Follows one side's names in the order object, component, member and stops at the first that
// fails, with the nearest known names as a suggestion. Unlike resolve, it can continue past an
// empty reference by using the declared type, which is what makes it usable before play.
Explained explainSide(Transform* start, const std::string& path, const std::string& typeName,
                      const std::string& parameter, bool asleep) {
    Explained e;
    if (!start) return e; // a custom entry point that code provides
    Transform* found = findFrom(*start, path, asleep);
    if (!found) {
        // The longest part of the path that does lead somewhere, and what follows it there.
        std::string reached = path;
        Transform* at = nullptr;
        // Shortens the path from the right until a part resolves. For "Body/Arm/Hand" where only
        // Body exists, "Body/Arm" fails, "Body" is found, and its children are offered with
        // "Body/" in front. When no part resolves, a relative path falls back to the start object
        // and a scene-wide one to the scene's roots.
        while (!at) {
            size_t slash = reached.find_last_of('/');
            if (slash == std::string::npos || slash == 0) {
                reached.clear();
                at = path.starts_with("/") ? nullptr : start;
                break;
            }
            reached.resize(slash);
            at = findFrom(*start, reached, asleep);
        }
        std::vector<std::string> names;
        if (at)
            for (Transform* c : at->children())
                names.push_back(reached.empty() ? c->gameObject().name()
                                                : reached + "/" + c->gameObject().name());
        else if (reached.empty()) // a scene-wide path: the scene's top objects
            for (Transform* r : start->gameObject().scene().roots())
                names.push_back("/" + r->gameObject().name());
        e.problem = "no object at the path " + inQuotes(path) + " from " +
                    inQuotes(start->gameObject().name()) + didYouMean(path, names);
        return e;
    }
    GameObject& object = found->gameObject();
    Component* component = object.getComponent(typeName);
    if (!component) {
        std::vector<std::string> names;
        for (auto& c : object.components())
            names.push_back(c->typeName());
        e.problem =
            inQuotes(object.name()) + " has no component " + inQuotes(typeName) + didYouMean(typeName, names);
        return e;
    }
    std::vector<std::string> parameters;
    if (auto* animator = dynamic_cast<Animator*>(component)) {
        for (const AnimatorParameter& p : animator->parameters) {
            // A trigger has no value to copy, so a name that matches one goes on to the member
            // lookup below.
            if (p.name == parameter && p.type != peel::AnimatorParameterType::Trigger) {
                e.known = true;
                e.type = p.type == peel::AnimatorParameterType::Float ? ValueType(ValueKind::Float)
                         : p.type == peel::AnimatorParameterType::Int ? ValueType(ValueKind::Int)
                                                                      : ValueType(ValueKind::Bool);
                return e;
            }
            parameters.push_back(p.name);
        }
    }
    const TypeInfo* type = component->type();
    // The walk starts from the component as a value, so the first segment is handled like the
    // later ones.
    Value live(component->id());
    std::string walked = typeName;
    forEachSegment(parameter, [&](std::string_view segment, bool last) {
        // Once a problem or the end has been recorded, the remaining calls do nothing, so the
        // first failure is the one reported.
        if (!e.problem.empty() || e.known) return;
        const FieldInfo* f = type ? type->findPublicField(segment) : nullptr;
        // A public field hides a property of the same name. That includes an event field, which
        // the next line then rejects, so naming an event gives "has no member".
        const PropertyInfo* p = type && !f ? type->findProperty(segment) : nullptr;
        if (f && f->isEvent) f = nullptr;
        if (!f && !p) {
            std::vector<std::string> names = parameters;
            if (type) memberNames(*type, names);
            e.problem = (type ? type->name : walked) + " has no member " + inQuotes(std::string(segment)) +
                        (parameters.empty() ? "" : " (nor is it a parameter of the Animator)") +
                        didYouMean(std::string(segment), names);
            return;
        }
        const ValueType& declared = f ? f->type : p->type;
        if (last) {
            e.known = true;
            e.type = declared;
            // A field can be written in any case, a property only if it has a setter.
            e.writable = f || p->set;
            return;
        }
        // The next holder: the live value's own type where there is one.
        Value next;
        Held held = hold(live);
        if (held.self) next = f ? f->get(held.self) : p->get(held.self);
        const TypeInfo* nextType = isNothing(next) ? nullptr : typeOfValue(next);
        // With a live value its actual type leads on, which may be more derived than the declared
        // one. Without one, the declared type has to do.
        type = nextType ? nextType : typeOfDeclared(declared);
        live = isNothing(next) ? Value() : next;
        walked = declared.describe();
        // Animator parameters are possible only as the first name, so they are not suggested for
        // later segments.
        parameters.clear();
    });
    return e;
}

// Whether a value of `from` can be written into a member of `to` by the link's conversion.
bool converts(const ValueType& from, const ValueType& to) {
    // Flags, numbers and text pass in any combination, so a float into a text member is accepted
    // while a vector into a float is not. Only the types are judged: a text that holds no number
    // is still let through here.
    auto simple = [](ValueKind k) {
        return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::Float || k == ValueKind::String;
    };
    if (simple(from.kind) && simple(to.kind)) return true;
    return from == to;
}

} // namespace

// Resets everything a resolution finds. The reported flag is left alone on purpose, or the same
// warning would come back each time the links are resolved again.
void Link::Side::clear() {
    object.reset();
    kept.reset();
    self = nullptr;
    field = nullptr;
    property = nullptr;
    plainAddress = nullptr;
    plainProperty = nullptr;
    plainKind = ValueKind::None;
    parameter = -1;
    kind = AnimatorParameterType::None;
}

void* Link::Side::holder() const {
    // The id is tested and not the pointer: a side that was bound to an object which has since
    // been destroyed has to give null, not fall back to self. Update takes null as a sign to skip
    // the link.
    if (object.id()) return object.get();
    return self;
}

// The argument must be what holder() returned. An animator parameter comes first, then a plain
// field by its stored address, then any other field, then a property; a side that resolved to
// nothing gives an empty value.
Value Link::Side::read(void* h) const {
    switch (kind) {
    case AnimatorParameterType::Boolean:
        return Value(animatorOf(h)->boolAt(parameter));
    case AnimatorParameterType::Integer:
        return Value(animatorOf(h)->integerAt(parameter));
    case AnimatorParameterType::Float:
        return Value(animatorOf(h)->floatAt(parameter));
    case AnimatorParameterType::None:
        break;
    }
    if (plainAddress) return loadPlain(plainAddress, plainKind);
    if (field) return field->get(h);
    if (property) return property->get(h);
    return {};
}

void Link::Side::write(void* h, const Value& value) const {
    switch (kind) {
    case AnimatorParameterType::Boolean:
        // As in the other cases, a value that cannot be converted leaves the target as it was.
        if (auto v = convertValue(value, ValueKind::Bool))
            animatorOf(h)->setBoolAt(parameter, *v->as<bool>());
        return;
    case AnimatorParameterType::Integer:
        if (auto v = convertValue(value, ValueKind::Int))
            animatorOf(h)->setIntegerAt(parameter, *v->as<int>());
        return;
    case AnimatorParameterType::Float:
        if (auto v = convertValue(value, ValueKind::Float))
            animatorOf(h)->setFloatAt(parameter, *v->as<float>());
        return;
    case AnimatorParameterType::None:
        break;
    }
    // A float into text takes two decimals: the conversion writes floats that way.
    if (field) {
        if (plainAddress && value.kind() == plainKind) {
            // An int 3 into an int field is stored as it is. Into a float field the kinds differ,
            // so the branch below converts it to 3.0 first, and storePlain then receives the
            // field's own kind as it requires.
            storePlain(plainAddress, value);
        } else if (auto v = convertValue(value, field->type)) {
            if (plainAddress)
                storePlain(plainAddress, *v);
            else
                field->set(h, *v);
        }
        return;
    }
    if (!property || !property->set) return;
    // A number, flag or text of the declared kind needs no conversion.
    ValueKind declared = property->type.kind;
    // The range test depends on the flag, number and text kinds lying next to each other in
    // ValueKind, from Bool to String. A kind added between them would skip its conversion.
    if (value.kind() == declared && declared >= ValueKind::Bool && declared <= ValueKind::String)
        property->set(h, value);
    else if (auto v = convertValue(value, property->type))
        property->set(h, *v);
}

// Leaves the side untouched when the component is no Animator or has no such parameter. The kind
// then stays None, which tells resolve to look for a member instead.
void Link::GetAnimatorParameterType(Side& side, Component* component, const std::string& name) {
    auto* animator = dynamic_cast<Animator*>(component);
    if (!animator) return;
    int index = animator->parameterIndex(name);
    if (index < 0) return;
    switch (animator->parameterType(index)) {
    case peel::AnimatorParameterType::Float:
        side.kind = AnimatorParameterType::Float;
        break;
    case peel::AnimatorParameterType::Int:
        side.kind = AnimatorParameterType::Integer;
        break;
    case peel::AnimatorParameterType::Bool:
        side.kind = AnimatorParameterType::Boolean;
        break;
    case peel::AnimatorParameterType::Trigger:
        return; // members are looked up by that name instead
    }
    // The index is kept so that later frames need no search by name. The reference makes holder()
    // return the Animator as an Object, the form animatorOf expects.
    side.parameter = index;
    side.object = Ref<Object>(animator);
}

// Follows the chain through live values down to the last holder and stores that holder together
// with the member found on it. For "a.b.c" the values of a and b are read here once, and only c is
// read or written by Update. Replacing the object behind a or b later is therefore not noticed
// until the link is resolved again.
void Link::GetNestedParameter(Side& side, Value holder, const std::string& path) {
    Held held = hold(holder);
    bool broken = false;
    forEachSegment(path, [&](std::string_view segment, bool last) {
        if (broken) return;
        if (!held.self || !held.type) {
            broken = true;
            return;
        }
        const FieldInfo* f = held.type->findPublicField(segment);
        if (last) {
            // Both lookups may succeed; reading and writing then prefer the field.
            side.field = f;
            side.property = held.type->findProperty(segment);
            return;
        }
        Value next;
        if (f) next = f->get(held.self);
        // A property of the same name gets a chance when the field is missing or empty.
        if (isNothing(next))
            if (const PropertyInfo* p = held.type->findProperty(segment)) next = p->get(held.self);
        if (isNothing(next)) {
            broken = true;
            return;
        }
        held = hold(next);
    });
    // Leaves the side as clear() made it, so holder() gives null and Update skips the link.
    if (broken || (!side.field && !side.property)) {
        side.field = nullptr;
        side.property = nullptr;
        return;
    }
    // A scene object is held by a Ref, so that its destruction is noticed. Anything else is held
    // by its bare address, which is valid only as long as kept owns the memory.
    if (held.object)
        side.object = Ref<Object>(held.object);
    else
        side.self = held.self;
    side.kept = std::move(held.kept);
    if (side.field) {
        if (side.field->plain) {
            // The stored address spares a lookup per frame. It lies inside the holder, so it may
            // be used only after holder() has given a non-null result, as Update makes sure.
            side.plainAddress = side.field->address(held.self);
            side.plainKind = side.field->type.kind;
        }
    } else if (side.property->plain) {
        side.plainProperty = side.property->plain.get();
        side.plainKind = side.property->type.kind;
    }
}

void Link::resolve(Side& side, Transform* start, const std::string& path, const std::string& type,
                   const std::string& parameter) {
    // Each resolution starts afresh: what an earlier one found (an animator
    // parameter on an object the path no longer reaches) is not kept.
    side.clear();
    if (!start) return;
    Transform* found = TransformExtensions::FindByPath(*start, path);
    if (!found) return;
    Component* component = found->gameObject().getComponent(type);
    if (!component) return;
    GetAnimatorParameterType(side, component, parameter);
    // Members are tried only if no parameter took the name, so an Animator's own members can be
    // linked as well, but a parameter of the same name wins.
    if (side.kind == AnimatorParameterType::None) GetNestedParameter(side, Value(component->id()), parameter);
}

// Resolves both sides and may be called again at any time, since resolve clears the old result
// first. A null customEntryPoint leaves the sides that start there unresolved.
void Link::Init(Transform* thisTransform, Transform* customEntryPoint) {
    auto startOf = [&](EntryPointMode mode) {
        return mode == EntryPointMode::CustomEntryPoint ? customEntryPoint : thisTransform;
    };
    resolve(source, startOf(SourceEntryPoint), SourceObjectPath, SourceComponentType, SourceParameterName);
    resolve(target, startOf(TargetEntryPoint), TargetObjectPath, TargetComponentType, TargetParameterName);
    // A side that resolves to nothing is said once, with what is missing.
    auto report = [&](Side& side, const char* which, EntryPointMode mode, const std::string& path,
                      const std::string& type, const std::string& parameter) {
        // A holder alone is not enough; there must also be a parameter, field or property to use
        // on it.
        bool resolved =
            side.holder() && (side.kind != AnimatorParameterType::None || side.field || side.property);
        if (resolved || side.reported) return;
        Transform* start = startOf(mode);
        if (!start) return; // links from a custom entry point that was not found: said when looked up
        side.reported = true;
        Explained e = explainSide(start, path, type, parameter, false);
        // No problem text means that every name exists by its declared type, so the chain must
        // have stopped at a reference that is empty now.
        std::string what = e.problem.empty() ? "the member chain " + inQuotes(parameter) + " of " + type +
                                                   " reaches an empty value"
                                             : e.problem;
        logWarning(cat("ParameterLinkerController on \"", thisTransform->gameObject().name(), "\": link \"",
                       name, "\": the ", which, " resolves to nothing: ", what, "; the link copies nothing"));
    };
    report(source, "source", SourceEntryPoint, SourceObjectPath, SourceComponentType, SourceParameterName);
    report(target, "target", TargetEntryPoint, TargetObjectPath, TargetComponentType, TargetParameterName);
}

// Judges the link by names and types alone, without binding or copying anything. The inactive
// objects of a scene that is not running are searched too.
void Link::checkNames(Transform* thisTransform, Transform* customEntryPoint, const Object& owner,
                      const std::string& member, CheckReport& report) const {
    auto startOf = [&](EntryPointMode mode) {
        return mode == EntryPointMode::CustomEntryPoint ? customEntryPoint : thisTransform;
    };
    Explained from = explainSide(startOf(SourceEntryPoint), SourceObjectPath, SourceComponentType,
                                 SourceParameterName, true);
    Explained to = explainSide(startOf(TargetEntryPoint), TargetObjectPath, TargetComponentType,
                               TargetParameterName, true);
    // Each problem at the name that is wrong.
    auto at = [&](const Explained& e, const char* side) {
        if (e.problem.empty()) return;
        // The field at fault is recognised by the wording of the problem text. The phrases here
        // have to match those built in explainSide, or an error would be reported at ParameterName
        // instead.
        std::string field = e.problem.find("no object at") == 0                       ? "ObjectPath"
                            : e.problem.find("has no component") != std::string::npos ? "ComponentType"
                                                                                      : "ParameterName";
        report.error(owner, member + "/" + side + field, e.problem);
    };
    at(from, "Source");
    at(to, "Target");
    // A side whose end was not reached has no type to compare: either its problem is already
    // reported, or its entry point is not known yet.
    if (!to.known) return;
    if (!to.writable) {
        report.error(owner, member + "/TargetParameterName",
                     TargetComponentType + "." + TargetParameterName +
                         " is read-only: the link cannot write it");
        return;
    }
    // The error is placed at the target's name even though either side could be changed to cure
    // it.
    if (from.known && !converts(from.type, to.type))
        report.error(owner, member + "/TargetParameterName",
                     "a " + from.type.describe() + " (" + SourceComponentType + "." + SourceParameterName +
                         ") cannot be converted to the " + to.type.describe() + " of " + TargetComponentType +
                         "." + TargetParameterName);
}

// Valid only for a side whose plainKind is not None. The buffer behind out must be able to hold
// that kind.
void Link::Side::readPlain(void* h, void* out) const {
    if (plainProperty)
        plainProperty->read(h, out);
    else
        copyPlain(plainKind, out, plainAddress);
}

void Link::Side::writePlain(void* h, const void* in) const {
    // A plain property goes through its own accessor, while a field is written at its stored
    // address.
    if (plainProperty)
        plainProperty->write(h, in);
    else
        copyPlain(plainKind, plainAddress, in);
}

void Link::Update() {
    // Both holders are asked for each frame, because either object may have been destroyed since
    // the link was resolved.
    void* from = source.holder();
    void* to = target.holder();
    if (!from || !to) return;
    // The common case, a number or flag into a member of the same type: one
    // read and one write, no Value between them.
    if (source.plainKind != ValueKind::None && source.plainKind == target.plainKind) {
        // Large enough and aligned for a bool, an int or a float, the three kinds copyPlain
        // handles.
        alignas(float) unsigned char scratch[sizeof(float)];
        source.readPlain(from, scratch);
        target.writePlain(to, scratch);
        return;
    }
    Value value = source.read(from);
    // An empty source leaves the target at its last value.
    if (value.isNone()) return;
    target.write(to, value);
}

// Null has two meanings, told apart by why. With a text in it, the member name does not exist;
// without one, no component is set, or the member is there but holds no component at the moment.
Component* ParameterLinkerController::customEntryHolder(std::string& why) const {
    Component* holder = CustomEntryComponent.get();
    if (!holder) return nullptr;
    const TypeInfo* type = holder->type();
    Value v;
    // Looked up on the component's actual type, with a public field preferred to a property.
    const FieldInfo* f = type ? type->findPublicField(CustomEntryParameter) : nullptr;
    const PropertyInfo* p = type && !f ? type->findProperty(CustomEntryParameter) : nullptr;
    if (f)
        v = f->get(static_cast<Object*>(holder));
    else if (p)
        v = p->get(static_cast<Object*>(holder));
    if (auto* held = dynamic_cast<Component*>(v.object())) return held;
    if (!f && !p) {
        std::vector<std::string> names;
        if (type) memberNames(*type, names);
        why = holder->typeName() + " has no field or property " + inQuotes(CustomEntryParameter) +
              didYouMean(CustomEntryParameter, names);
    }
    return nullptr;
}

// The old entry point is dropped first, so a failed lookup cannot leave links starting from a
// stale one. Without a CustomEntryComponent nothing is logged, as the setting is optional.
void ParameterLinkerController::findCustomEntryPoint() {
    customEntryPoint.reset();
    Component* holder = CustomEntryComponent.get();
    if (!holder) return;
    std::string why;
    Component* held = customEntryHolder(why);
    if (!held) {
        logWarning(
            cat("ParameterLinkerController on '", gameObject().name(), "': CustomEntryParameter '",
                CustomEntryParameter, "' of ", holder->typeName(), " on '", holder->gameObject().name(),
                "' names no field or property that holds a component; links from the custom entry point stay "
                "inactive"));
        return;
    }
    // Only the transform of the component found is kept; links then search for their own
    // components from there.
    customEntryPoint = Ref<Transform>(held->transform());
}

void ParameterLinkerController::checkNames(CheckReport& report) {
    std::string why;
    Component* held = customEntryHolder(why);
    // Only a wrong name is an error here. A member that exists but is still empty passes, since
    // code may fill it in later.
    if (!why.empty()) report.error(*this, "CustomEntryParameter", why);
    // A holder whose reference code fills in leaves the custom entry point unknown until play.
    Transform* custom = held ? &held->transform() : nullptr;
    // The index becomes part of the error's place: a wrong source path in the first link is
    // reported at "Links/0/SourceObjectPath".
    for (size_t i = 0; i < Links.size(); ++i)
        Links[i].checkNames(&transform(), custom, *this, "Links/" + std::to_string(i), report);
}

void ParameterLinkerController::initLinks() {
    for (ParameterLink& link : Links)
        link.Init(&transform(), customEntryPoint.get());
}

// The entry point has to be found before the links, because each Init takes it as a starting
// place.
void ParameterLinkerController::start() {
    findCustomEntryPoint();
    initLinks();
}

// A path can lead to other objects under a new parent, so all links are resolved again, not only
// those found broken.
void ParameterLinkerController::onTransformParentChanged() {
    // The custom entry point stays the one found at the start.
    initLinks();
}

// The links run in array order, so a later link reads what an earlier one wrote in the same frame.
void ParameterLinkerController::update() {
    for (ParameterLink& link : Links)
        link.Update();
}

PEEL_REFLECT(Link::EntryPointMode, "ParameterLinkerController.ParameterLink.EntryPointMode") {
    type.doc("Where a link's object path starts: at the linker's own object or at the custom entry point.");
    type.enumerator("ThisTransform", Link::EntryPointMode::ThisTransform)
        .enumerator("CustomEntryPoint", Link::EntryPointMode::CustomEntryPoint);
}

PEEL_REFLECT(Link::AnimatorParameterType, "ParameterLinkerController.ParameterLink.AnimatorParameterType") {
    // Triggers have no entry of their own, because GetAnimatorParameterType turns them away.
    type.doc("What a link side resolved to: a member (None) or an animator parameter of that kind.");
    using K = Link::AnimatorParameterType;
    type.enumerator("None", K::None)
        .enumerator("Boolean", K::Boolean)
        .enumerator("Integer", K::Integer)
        .enumerator("Float", K::Float);
}

PEEL_REFLECT(Link, "ParameterLinkerController.ParameterLink") {
    type.doc("One link: a source value and a target member, each named by object path, component type and "
             "member chain (or animator parameter).");
    // The names registered for the path, type and parameter fields are also the ones checkNames
    // puts together from a side and a suffix, such as Source and ObjectPath. Renaming one means
    // changing both places.
    type.field("name", &Link::name)
        .doc("A label for the designer; not used by the linker.")
        .field("SourceObjectPath", &Link::SourceObjectPath, HeaderAttribute("Source"))
        .doc("Path from the source entry point to the source scene object, in the form of "
             "TransformExtensions.FindByPath.")
        .field("SourceComponentType", &Link::SourceComponentType)
        .doc("Type name of the source component on that object.")
        .field("SourceParameterName", &Link::SourceParameterName)
        .doc("The animator parameter's name, or a \".\"-separated chain of member names.")
        .field("SourceEntryPoint", &Link::SourceEntryPoint)
        .doc("Where the source path starts.")
        .field("TargetObjectPath", &Link::TargetObjectPath, HeaderAttribute("Target"))
        .doc("Path from the target entry point to the target object, as for the source.")
        .field("TargetComponentType", &Link::TargetComponentType)
        .doc("Type name of the target component on that object.")
        .field("TargetParameterName", &Link::TargetParameterName)
        .doc(
            "The animator parameter's name, or a \".\"-separated chain of member names, written every frame.")
        .field("TargetEntryPoint", &Link::TargetEntryPoint)
        .doc("Where the target path starts.")
        .property("SourceAnimatorParameterType", &Link::SourceAnimatorParameterType)
        .doc("The kind of animator parameter, or None.")
        .property("TargetAnimatorParameterType", &Link::TargetAnimatorParameterType)
        .doc("The kind of animator parameter the target resolved to, or None.")
        .property("FloatToStringFormat", [](const Link&) { return std::string(Link::FloatToStringFormat); })
        .doc("Format of a float written into a text member.");
}

PEEL_REFLECT(ParameterLinkerController, "ParameterLinkerController") {
    type.doc("Copies values between members of components (or animator parameters) named by text, every "
             "frame, converting each to the target's type.");
    using P = ParameterLinkerController;
    // The check hook at the end of this chain is what leads to checkNames; start and update do not
    // call it.
    type.base<Component>()
        .field("CustomEntryComponent", &P::CustomEntryComponent)
        .doc("Optional; the object whose member supplies the custom entry point.")
        .field("CustomEntryParameter", &P::CustomEntryParameter)
        .doc("Name of the public field or property of CustomEntryComponent that holds a component; that "
             "component's transform is the custom entry point.")
        .field("Links", &P::Links)
        .doc("The links, processed in array order.")
        .check([](P& linker, CheckReport& report) { linker.checkNames(report); });
}

} // namespace peel
