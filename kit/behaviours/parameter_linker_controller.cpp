#include "kit/behaviours/parameter_linker_controller.h"

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/transform_extensions.h"

namespace peel {

using Link = ParameterLinkerController::ParameterLink;

namespace {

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
    Object* object = nullptr;
    std::shared_ptr<void> kept;
    void* self = nullptr;
    const TypeInfo* type = nullptr;
};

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
        for (auto& [name, field] : v.as<RecordValue>()->fields)
            if (const FieldInfo* f = h.type->findField(name)) f->set(h.self, field);
        return h;
    }
    default: {
        auto copy = std::make_shared<Value>(v);
        h.self = copy->address();
        h.kept = std::move(copy);
        return h;
    }
    }
}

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

Animator* animatorOf(void* holder) {
    return static_cast<Animator*>(static_cast<Object*>(holder));
}

} // namespace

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
    if (object.id()) return object.get();
    return self;
}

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
    if (value.kind() == declared && declared >= ValueKind::Bool && declared <= ValueKind::String)
        property->set(h, value);
    else if (auto v = convertValue(value, property->type))
        property->set(h, *v);
}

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
    side.parameter = index;
    side.object = Ref<Object>(animator);
}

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
            side.field = f;
            side.property = held.type->findProperty(segment);
            return;
        }
        Value next;
        if (f) next = f->get(held.self);
        if (isNothing(next))
            if (const PropertyInfo* p = held.type->findProperty(segment)) next = p->get(held.self);
        if (isNothing(next)) {
            broken = true;
            return;
        }
        held = hold(next);
    });
    if (broken || (!side.field && !side.property)) {
        side.field = nullptr;
        side.property = nullptr;
        return;
    }
    if (held.object)
        side.object = Ref<Object>(held.object);
    else
        side.self = held.self;
    side.kept = std::move(held.kept);
    if (side.field) {
        if (side.field->plain) {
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
    if (side.kind == AnimatorParameterType::None) GetNestedParameter(side, Value(component->id()), parameter);
}

void Link::Init(Transform* thisTransform, Transform* customEntryPoint) {
    auto startOf = [&](EntryPointMode mode) {
        return mode == EntryPointMode::CustomEntryPoint ? customEntryPoint : thisTransform;
    };
    resolve(source, startOf(SourceEntryPoint), SourceObjectPath, SourceComponentType, SourceParameterName);
    resolve(target, startOf(TargetEntryPoint), TargetObjectPath, TargetComponentType, TargetParameterName);
}

void Link::Side::readPlain(void* h, void* out) const {
    if (plainProperty)
        plainProperty->read(h, out);
    else
        copyPlain(plainKind, out, plainAddress);
}

void Link::Side::writePlain(void* h, const void* in) const {
    if (plainProperty)
        plainProperty->write(h, in);
    else
        copyPlain(plainKind, plainAddress, in);
}

void Link::Update() {
    void* from = source.holder();
    void* to = target.holder();
    if (!from || !to) return;
    // The common case, a number or flag into a member of the same type: one
    // read and one write, no Value between them.
    if (source.plainKind != ValueKind::None && source.plainKind == target.plainKind) {
        alignas(float) unsigned char scratch[sizeof(float)];
        source.readPlain(from, scratch);
        target.writePlain(to, scratch);
        return;
    }
    Value value = source.read(from);
    if (value.isNone()) return;
    target.write(to, value);
}

void ParameterLinkerController::findCustomEntryPoint() {
    customEntryPoint.reset();
    Component* holder = CustomEntryComponent.get();
    if (!holder) return;
    const TypeInfo* type = holder->type();
    Value v;
    if (const FieldInfo* f = type ? type->findPublicField(CustomEntryParameter) : nullptr)
        v = f->get(static_cast<Object*>(holder));
    else if (const PropertyInfo* p = type ? type->findProperty(CustomEntryParameter) : nullptr)
        v = p->get(static_cast<Object*>(holder));
    auto* held = dynamic_cast<Component*>(v.object());
    if (!held) {
        logWarning(
            cat("ParameterLinkerController on '", gameObject().name(), "': CustomEntryParameter '",
                CustomEntryParameter, "' of ", holder->typeName(), " on '", holder->gameObject().name(),
                "' names no field or property that holds a component; links from the custom entry point stay "
                "inactive"));
        return;
    }
    customEntryPoint = Ref<Transform>(held->transform());
}

void ParameterLinkerController::initLinks() {
    for (ParameterLink& link : Links)
        link.Init(&transform(), customEntryPoint.get());
}

void ParameterLinkerController::start() {
    findCustomEntryPoint();
    initLinks();
}

void ParameterLinkerController::onTransformParentChanged() {
    // The custom entry point stays the one found at the start.
    initLinks();
}

void ParameterLinkerController::update() {
    for (ParameterLink& link : Links)
        link.Update();
}

PEEL_REFLECT(Link::EntryPointMode, "ParameterLinkerController.ParameterLink.EntryPointMode") {
    type.enumerator("ThisTransform", Link::EntryPointMode::ThisTransform)
        .enumerator("CustomEntryPoint", Link::EntryPointMode::CustomEntryPoint);
}

PEEL_REFLECT(Link::AnimatorParameterType, "ParameterLinkerController.ParameterLink.AnimatorParameterType") {
    using K = Link::AnimatorParameterType;
    type.enumerator("None", K::None)
        .enumerator("Boolean", K::Boolean)
        .enumerator("Integer", K::Integer)
        .enumerator("Float", K::Float);
}

PEEL_REFLECT(Link, "ParameterLinkerController.ParameterLink") {
    type.field("name", &Link::name)
        .field("SourceObjectPath", &Link::SourceObjectPath, HeaderAttribute("Source"))
        .field("SourceComponentType", &Link::SourceComponentType)
        .field("SourceParameterName", &Link::SourceParameterName)
        .field("SourceEntryPoint", &Link::SourceEntryPoint)
        .field("TargetObjectPath", &Link::TargetObjectPath, HeaderAttribute("Target"))
        .field("TargetComponentType", &Link::TargetComponentType)
        .field("TargetParameterName", &Link::TargetParameterName)
        .field("TargetEntryPoint", &Link::TargetEntryPoint)
        .property("SourceAnimatorParameterType", &Link::SourceAnimatorParameterType)
        .property("TargetAnimatorParameterType", &Link::TargetAnimatorParameterType)
        .property("FloatToStringFormat", [](const Link&) { return std::string(Link::FloatToStringFormat); });
}

PEEL_REFLECT(ParameterLinkerController, "ParameterLinkerController") {
    using P = ParameterLinkerController;
    type.base<Component>()
        .field("CustomEntryComponent", &P::CustomEntryComponent)
        .field("CustomEntryParameter", &P::CustomEntryParameter)
        .field("Links", &P::Links);
}

} // namespace peel
