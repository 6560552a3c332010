/*
 * Turns a registration body into the run-time description of a type. The macro makes a static
 * whose initialiser runs defineType, which fills in what the C++ type itself tells, files the
 * entry under its name, then passes a TypeBuilder over that entry to the body. Member calls on the
 * builder wrap typed pointers in closures that take an untyped object and Values, so later code
 * needs no knowledge of the class. The builder remembers which kind of member came last, which is
 * why doc and mark must directly follow the member they describe.
 */
#pragma once
// Registration of a type's members, written next to the type:
//
//   PEEL_REFLECT(ObjectHealthController, "ObjectHealthController") {
//       type.base<Component>()
//           .field("health", &ObjectHealthController::health, ReadOnlyField(true))
//           .stored("stateIndex", &ObjectHealthController::stateIndex_) // see private_members.h
//           .property("Health", &ObjectHealthController::getHealth, &ObjectHealthController::setHealth)
//           .operation("Kill", &ObjectHealthController::Kill);
//   }
#include <tuple>

#include "engine/core/component.h"
#include "engine/reflect/private_members.h"
#include "engine/reflect/value_traits.h"

namespace peel {

namespace detail {
// Takes a member function pointer apart. The primary template has no definition, so a signature
// that matches neither specialization below fails to compile. Parameters are decayed, since an
// argument list needs storage of its own: (const std::string&, int) becomes a tuple of std::string
// and int.
template <class F> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...) const> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
};

template <class Tuple, size_t... I> std::vector<ValueType> parameterTypes(std::index_sequence<I...>) {
    return {ValueTraits<std::tuple_element_t<I, Tuple>>::type()...};
}

template <class Tuple, size_t... I>
bool unpack([[maybe_unused]] std::span<const Value> args, [[maybe_unused]] Tuple& out,
            std::index_sequence<I...>) {
    // The fold stops at the first argument that does not convert and leaves the elements after it
    // as they were. With no parameters it is true. It indexes args unchecked, so the caller must
    // compare the counts first.
    return (ValueTraits<std::tuple_element_t<I, Tuple>>::from(args[I], std::get<I>(out)) && ...);
}
} // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        // The base may not be registered yet, as static initialisers in different source files run
        // in no fixed order. Asking for the entry makes an empty one if needed, and its address
        // holds when the base's registration fills it in later.
        info_.base = &TypeRegistry::of<B>();
        return *this;
    }

    template <class M, class C, class... Attrs>
    TypeBuilder& field(const char* name, M C::*member, Attrs&&... attrs) {
        return addField(name, member, true, std::forward<Attrs>(attrs)...);
    }
    // A private field that is stored in scene files and copied by clones.
    template <class M, class C, class... Attrs>
    TypeBuilder& stored(const char* name, M C::*member, Attrs&&... attrs) {
        return addField(name, member, false, std::forward<Attrs>(attrs)...);
    }

    // Getter: a const member function or a callable taking const T&.
    // Setter: a member function taking the value, a callable taking (T&, value), or nullptr.
    template <class G, class S = std::nullptr_t, class... Attrs>
    TypeBuilder& property(const char* name, G getter, S setter = nullptr, Attrs&&... attrs) {
        using R = std::decay_t<decltype(callGetter(getter, std::declval<const T&>()))>;
        PropertyInfo p;
        p.name = name;
        p.type = ValueTraits<R>::type();
        (p.attributes.push_back(std::make_shared<std::decay_t<Attrs>>(std::forward<Attrs>(attrs))), ...);
        p.get = [getter](const void* self) {
            return ValueTraits<R>::to(callGetter(getter, *selfAs<T>(self)));
        };
        // With a nullptr setter `set` stays empty, and that emptiness is what marks a property as
        // read-only to code such as findListenerMethod.
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            p.set = [setter](void* self, const Value& v) {
                // Converts into a local first, so a Value that does not fit returns false without
                // the setter being called. This needs R to be default constructible.
                R value{};
                if (!ValueTraits<R>::from(v, value)) return false;
                callSetter(setter, *selfAs<T>(self), std::move(value));
                return true;
            };
        }
        if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, int> || std::is_same_v<R, float>) {
            struct Access final : PropertyInfo::PlainAccess {
                Access(G g, S s) : getter(g), setter(s) {}
                G getter;
                S setter;
                void read(const void* self, void* out) const override {
                    *static_cast<R*>(out) = callGetter(getter, *selfAs<T>(self));
                }
                void write([[maybe_unused]] void* self, [[maybe_unused]] const void* in) const override {
                    if constexpr (!std::is_same_v<S, std::nullptr_t>)
                        callSetter(setter, *selfAs<T>(self), *static_cast<const R*>(in));
                }
            };
            p.plain = std::make_shared<Access>(getter, setter);
        }
        info_.properties.push_back(std::move(p));
        last_ = Last::Property;
        return *this;
    }

    template <class F> TypeBuilder& operation(const char* name, F fn) {
        using Traits = detail::MemberFn<F>;
        using Args = typename Traits::Args;
        using R = typename Traits::Result;
        constexpr size_t N = std::tuple_size_v<Args>;
        OperationInfo op;
        op.name = name;
        op.parameters = detail::parameterTypes<Args>(std::make_index_sequence<N>{});
        if constexpr (!std::is_void_v<R>) op.result = ValueTraits<std::decay_t<R>>::type();
        // An empty Value comes back both from a void operation and from arguments that do not fit,
        // so the result alone does not tell them apart. OperationInfo::callOn checks the count and
        // converts beforehand, and reports a mismatch as false.
        op.invoke = [fn](void* self, [[maybe_unused]] std::span<const Value> args) -> Value {
            Args unpacked{};
            if (args.size() != N || !detail::unpack(args, unpacked, std::make_index_sequence<N>{})) return {};
            T* obj = selfAs<T>(self);
            if constexpr (std::is_void_v<R>) {
                // The arguments are passed as lvalues of the local tuple, so an operation taking a
                // non-const reference changes that copy and not the caller's Value.
                std::apply([&](auto&&... a) { (obj->*fn)(a...); }, unpacked);
                return {};
            } else {
                return ValueTraits<std::decay_t<R>>::to(
                    std::apply([&](auto&&... a) { return (obj->*fn)(a...); }, unpacked));
            }
        };
        info_.operations.push_back(std::move(op));
        last_ = Last::Operation;
        return *this;
    }

    TypeBuilder& enumerator(const char* name, T value) {
        info_.enumerators.emplace_back(name, int(value));
        last_ = Last::Enumerator;
        return *this;
    }

    // One line for designers (what it does, its unit), for the member added
    // last, or for the type when no member has been added yet.
    TypeBuilder& doc(const char* text) {
        // back() is valid in these cases because last_ changes only after a member has been
        // pushed.
        switch (last_) {
        case Last::Type:
            info_.doc = text;
            break;
        case Last::Field:
            info_.fields.back().doc = text;
            break;
        case Last::Property:
            info_.properties.back().doc = text;
            break;
        case Last::Operation:
            info_.operations.back().doc = text;
            break;
        case Last::Enumerator:
            break; // the enumeration's own doc says what its values mean
        }
        return *this;
    }
    // Attributes for the member added last, as if given with it: a field's or
    // a property's, or an operation's for its one parameter.
    template <class... Attrs> TypeBuilder& mark(Attrs&&... attrs) {
        static_assert(sizeof...(Attrs) > 0);
        // Before the first member and after an enumerator there is no list to add to, and the
        // marks are dropped.
        AttributeList* list = last_ == Last::Field       ? &info_.fields.back().attributes
                              : last_ == Last::Property  ? &info_.properties.back().attributes
                              : last_ == Last::Operation ? &info_.operations.back().attributes
                                                         : nullptr;
        if (list) (list->push_back(std::make_shared<std::decay_t<Attrs>>(std::forward<Attrs>(attrs))), ...);
        return *this;
    }
    // The field added last does nothing until a scene sets it.
    TypeBuilder& needsValue() { return mark(NeedsValue()); }
    // A check of a live component of this type, run by `peelrun check` on the
    // scene built but asleep (see TypeInfo::checks).
    template <class F> TypeBuilder& check(F fn) {
        // Wraps the typed check so that checks of unrelated types fit the same list type; fn is
        // copied because the builder is gone by the time it runs.
        info_.checks.push_back([fn](Object& self, CheckReport& report) { fn(*selfAs<T>(&self), report); });
        return *this;
    }

    TypeBuilder& abstract() {
        // defineType has already set createComponent when the registration body runs, so clearing
        // it here has the last word, and makeComponent then returns null for this type.
        info_.isAbstract = true;
        info_.createComponent = nullptr;
        return *this;
    }

private:
    template <class G> static auto callGetter(const G& g, const T& obj) {
        if constexpr (std::is_member_function_pointer_v<G>)
            return (obj.*g)();
        else
            return g(obj);
    }
    template <class S, class V> static void callSetter(const S& s, T& obj, V&& v) {
        if constexpr (std::is_member_function_pointer_v<S>)
            (obj.*s)(std::forward<V>(v));
        else
            s(obj, std::forward<V>(v));
    }

    template <class M, class C, class... Attrs>
    TypeBuilder& addField(const char* name, M C::*member, bool isPublic, Attrs&&... attrs) {
        // C may be a base of T, because &T::member has the type of the class that declares the
        // member.
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.type = ValueTraits<M>::type();
        f.isPublic = isPublic;
        // A member type that declares ArgumentTypes is taken for an event list. A tuple of int and
        // float there gives eventArguments two entries, in that order.
        if constexpr (requires { typename M::ArgumentTypes; }) {
            f.isEvent = true;
            f.eventArguments = detail::parameterTypes<typename M::ArgumentTypes>(
                std::make_index_sequence<std::tuple_size_v<typename M::ArgumentTypes>>{});
        }
        (f.attributes.push_back(std::make_shared<std::decay_t<Attrs>>(std::forward<Attrs>(attrs))), ...);
        f.get = [member](const void* self) { return ValueTraits<M>::to(selfAs<T>(self)->*member); };
        f.set = [member](void* self, const Value& v) {
            return ValueTraits<M>::from(v, selfAs<T>(self)->*member);
        };
        // Points into the object passed in, so the result is good only while that object lives and
        // stays where it is.
        f.address = [member](void* self) -> void* { return &(selfAs<T>(self)->*member); };
        f.plain = std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, float>;
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

    TypeInfo& info_;
    enum class Last { Type, Field, Property, Operation, Enumerator } last_ = Last::Type;
};

template <class T>
bool defineType(const char* name, void (*describe)(TypeBuilder<T>&), const char* source = "") {
    TypeInfo& info = TypeRegistry::of<T>();
    info.name = name;
    info.source = source;
    info.defined = true;
    if constexpr (std::is_enum_v<T>) {
        info.category = TypeInfo::Category::Enum;
    } else if constexpr (std::is_base_of_v<Object, T>) {
        info.category = TypeInfo::Category::Object;
    } else {
        info.category = TypeInfo::Category::Record;
        // Without a default constructor createShared stays empty, and newRecord then yields a
        // record with no fields.
        if constexpr (std::is_default_constructible_v<T>)
            info.createShared = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    }
    info.isAsset = std::is_base_of_v<Asset, T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        info.hooks = hooksOf<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createComponent = [] { return std::unique_ptr<Component>(makeComponent<T>().release()); };
        else
            info.isAbstract = true;
    }
    TypeRegistry::addName(info);
    TypeBuilder<T> builder(info);
    // checkDefinition has to follow the body, since base() is what sets the pointer it looks at.
    // The constant true result gives the macro's static something to be initialised with.
    describe(builder);
    TypeRegistry::checkDefinition(info);
    return true;
}

} // namespace peel

#define PEEL_CONCAT_INNER(a, b) a##b
#define PEEL_CONCAT(a, b) PEEL_CONCAT_INNER(a, b)
// The body is peelDescribe(TypeBuilder<Type>&), the function a class names
// with PEEL_REFLECT_PRIVATE to open its private members to it.
#define PEEL_REFLECT_IMPL(Type, Name, Id)                                                                    \
    void peelDescribe(::peel::TypeBuilder<Type>& type);                                                      \
    [[maybe_unused]] static const bool PEEL_CONCAT(peelDefined_, Id) =                                       \
        ::peel::defineType<Type>(Name, &peelDescribe, __FILE__);                                             \
    void peelDescribe([[maybe_unused]] ::peel::TypeBuilder<Type>& type)
// __COUNTER__ gives each registration in a source file its own static: 0 makes peelDefined_0, 1
// makes peelDefined_1. The functions all share the name peelDescribe and are told apart by their
// TypeBuilder parameter, which defineType<Type> also uses to pick the right address.
#define PEEL_REFLECT(Type, Name) PEEL_REFLECT_IMPL(Type, Name, __COUNTER__)
