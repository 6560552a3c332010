/*
 * Maps C++ types to value kinds at compile time and copies between the two. type() describes the
 * declared type, to() wraps a C++ value and from() unwraps one, returning false when the kind does
 * not fit. Lists recurse through the traits of their elements, and records go through the
 * registry's field accessors. from() does not convert between number kinds or parse text, so such
 * values have to pass through convertValue first.
 */
#pragma once
// How C++ types cross the registry as Values.
#include <type_traits>

#include "engine/core/object.h"
#include "engine/reflect/type_registry.h"

namespace peel {

// Declared without a body, so a type that no specialization matches stops the build when its
// traits are used.
template <class T, class = void> struct ValueTraits;

namespace detail {
// These tests keep the record specialization below from also matching vectors, Ref and shared_ptr;
// two equally good matches would be ambiguous.
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
} // namespace detail

// The untyped self pointer convention of FieldInfo and friends.
template <class T> T* selfAs(void* p) {
    // A void pointer keeps no type, so the cast back must start from the type that went in.
    // Objects go in as Object*, whose address can differ from T's under multiple inheritance;
    // casting straight to T* would then miss by that offset.
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<T*>(static_cast<Object*>(p));
    else
        return static_cast<T*>(p);
}
template <class T> const T* selfAs(const void* p) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<const T*>(static_cast<const Object*>(p));
    else
        return static_cast<const T*>(p);
}
template <class T> void* selfPointer(T* p) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<void*>(static_cast<Object*>(p));
    else
        return static_cast<void*>(p);
}

// For types the variant stores directly. On a mismatch from() leaves out untouched, and an integer
// does not pass as a float here.
#define PEEL_PLAIN_TRAITS(CppType, Kind)                                                                     \
    template <> struct ValueTraits<CppType> {                                                                \
        static ValueType type() { return {ValueKind::Kind}; }                                                \
        static Value to(const CppType& v) { return Value(v); }                                               \
        static bool from(const Value& v, CppType& out) {                                                     \
            if (auto* p = v.as<CppType>()) {                                                                 \
                out = *p;                                                                                    \
                return true;                                                                                 \
            }                                                                                                \
            return false;                                                                                    \
        }                                                                                                    \
    };
PEEL_PLAIN_TRAITS(bool, Bool)
PEEL_PLAIN_TRAITS(int, Int)
PEEL_PLAIN_TRAITS(float, Float)
PEEL_PLAIN_TRAITS(std::string, String)
PEEL_PLAIN_TRAITS(Vec2, Vec2)
PEEL_PLAIN_TRAITS(Vec3, Vec3)
PEEL_PLAIN_TRAITS(Vec4, Vec4)
PEEL_PLAIN_TRAITS(Quat, Quat)
PEEL_PLAIN_TRAITS(Color, Color)
#undef PEEL_PLAIN_TRAITS

template <> struct ValueTraits<double> {
    static ValueType type() { return {ValueKind::Float}; }
    // The variant has no double, so precision is cut to float: 0.1 comes back as about
    // 0.1000000015.
    static Value to(const double& v) { return Value(float(v)); }
    static bool from(const Value& v, double& out) {
        if (auto* p = v.as<float>()) {
            out = *p;
            return true;
        }
        return false;
    }
};

template <class T> struct ValueTraits<Ref<T>> {
    static ValueType type() { return {ValueKind::Object, &TypeRegistry::of<T>()}; }
    static Value to(const Ref<T>& v) { return Value(v.id()); }
    static bool from(const Value& v, Ref<T>& out) {
        if (v.isNone()) {
            out = nullptr;
            return true;
        }
        if (!v.as<ObjectId>()) return false;
        Object* o = v.object();
        // A handle to a destroyed object counts as an empty reference and succeeds, while a live
        // object of the wrong class fails and out keeps its old value.
        if (!o) {
            out = nullptr;
            return true;
        }
        T* t = dynamic_cast<T*>(o);
        if (!t) return false;
        out = Ref<T>(t);
        return true;
    }
};

template <class T> struct ValueTraits<std::shared_ptr<T>> {
    static constexpr bool isAsset = std::is_base_of_v<Asset, T>;
    static ValueType type() {
        return {isAsset ? ValueKind::Asset : ValueKind::Shared, &TypeRegistry::of<T>()};
    }
    static Value to(const std::shared_ptr<T>& v) {
        // A destroyed asset reads as none, as a destroyed object does.
        if constexpr (isAsset)
            return Value(v && !v->destroyed() ? std::static_pointer_cast<Asset>(v) : nullptr);
        else
            return Value(SharedValue{&TypeRegistry::of<T>(), std::static_pointer_cast<void>(v)});
    }
    static bool from(const Value& v, std::shared_ptr<T>& out) {
        if (v.isNone()) {
            out.reset();
            return true;
        }
        if constexpr (isAsset) {
            auto* a = v.as<std::shared_ptr<Asset>>();
            if (!a) return false;
            // An asset value may hold a null pointer, as to() writes for a destroyed asset; that
            // clears out rather than failing.
            if (!*a) {
                out.reset();
                return true;
            }
            auto cast = std::dynamic_pointer_cast<T>(*a);
            if (!cast) return false;
            out = cast;
            return true;
        } else {
            // The pointer is stored as void, so no dynamic cast is possible here; the check goes
            // by the TypeInfo beside it.
            auto* s = v.as<SharedValue>();
            if (!s || (s->type && !s->type->isA(TypeRegistry::of<T>()))) return false;
            out = std::static_pointer_cast<T>(s->pointer);
            return true;
        }
    }
};

template <class T> struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static ValueType type() { return {ValueKind::Enum, &TypeRegistry::of<T>()}; }
    static Value to(const T& v) { return Value(EnumValue{&TypeRegistry::of<T>(), int(v)}); }
    static bool from(const Value& v, T& out) {
        if (auto* e = v.as<EnumValue>()) {
            out = T(e->value);
            return true;
        }
        // A plain integer is taken too, cast straight to the enum without a search of its
        // enumerators.
        if (auto* i = v.as<int>()) {
            out = T(*i);
            return true;
        }
        return false;
    }
};

template <class E, class A> struct ValueTraits<std::vector<E, A>> {
    static ValueType type() {
        ValueType t{ValueKind::List};
        t.element = std::make_shared<ValueType>(ValueTraits<E>::type());
        return t;
    }
    static Value to(const std::vector<E, A>& v) {
        std::vector<Value> out;
        out.reserve(v.size());
        for (auto& e : v)
            out.push_back(ValueTraits<E>::to(e));
        return Value(std::move(out));
    }
    static bool from(const Value& v, std::vector<E, A>& out) {
        auto* list = v.as<std::vector<Value>>();
        if (!list) return false;
        // Filled aside and moved in at the end, so a failure part-way leaves out as it was: with
        // 1, 2 and a text for a vector of int, the third item fails and nothing is written. E
        // needs a default constructor.
        std::vector<E, A> result;
        result.reserve(list->size());
        for (auto& item : *list) {
            E e{};
            if (!ValueTraits<E>::from(item, e)) return false;
            result.push_back(std::move(e));
        }
        out = std::move(result);
        return true;
    }
};

// Any other class type is a record copied by value, its fields from the registry.
template <class T>
    struct ValueTraits < T,
    std::enable_if_t < std::is_class_v<T> && !detail::IsVector<T>::value && !detail::IsRef<T>::value &&
        !detail::IsSharedPtr<T>::value && !std::is_base_of_v<Object, T> && !requires {
    // Full specializations, such as those for std::string and Vec3, win over this one without
    // being listed. A class with an isEventList member is kept out, so it gets no record form
    // here.
    T::isEventList;
} >> {static ValueType type(){return {ValueKind::Record, &TypeRegistry::of<T>()};
} // namespace peel
static Value to(const T& v) {
    const TypeInfo& info = TypeRegistry::of<T>();
    // T never derives from Object here, so its plain address already follows the self pointer
    // convention that selfAs sets.
    RecordValue r{&info, {}};
    for (const FieldInfo* f : info.allFields())
        r.fields.emplace_back(f->name, f->get(&v));
    return Value(std::move(r));
}
static bool from(const Value& v, T& out) {
    auto* r = v.as<RecordValue>();
    if (!r) return false;
    const TypeInfo& info = TypeRegistry::of<T>();
    // Works as a patch: names T does not have are skipped, and fields the record leaves out keep
    // their present values in out.
    for (auto& [name, value] : r->fields)
        if (const FieldInfo* f = info.findField(name)) f->set(&out, value);
    return true;
}
}
;

} // namespace peel

namespace peel {
// A field that holds any value.
template <> struct ValueTraits<Value> {
    // None means "any value" in a declared type, and convertValue lets everything through for it.
    static ValueType type() { return {ValueKind::None}; }
    static Value to(const Value& v) { return v; }
    static bool from(const Value& v, Value& out) {
        out = v;
        return true;
    }
};
} // namespace peel
