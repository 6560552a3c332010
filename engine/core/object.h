#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace peel {

// Identity of a scene object or component: a slot and the generation that
// lived in it. A destroyed object's slot gets a new generation, so an old id
// never resolves to a newcomer.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object;

// The table every live Object is in. Main thread only.
class ObjectTable {
public:
    // Inline: every handle read comes through here.
    static Object* resolve(ObjectId id) {
        if (id.index >= slotCount_) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static ObjectId add(Object* object);
    static void remove(ObjectId id);
    static size_t liveCount();
    // Counts every object that ever left the table: while it stands still,
    // every object a caller resolved before is still the live one.
    static uint64_t removals() { return removals_; }
    // What a destroyed object was called, kept for the messages about
    // handles that outlive it. Its destructor tells the name before the
    // object leaves the table; the name is forgotten once the slot's next
    // object is named in turn.
    static void setDepartedName(ObjectId id, std::string name);
    // Empty when the object told none or the slot has moved on.
    static std::string departedName(ObjectId id);

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };

private:
    // The table's slots as resolve reads them, set again whenever they move
    // (plain values, so they are there before any static constructor runs).
    static inline const Slot* slots_ = nullptr;
    static inline uint32_t slotCount_ = 0;
    static inline uint64_t removals_ = 0;
};

namespace detail {
// Reports a handle dereferenced with no live object behind it (see
// misuse.h); in a release build it then throws MisuseError.
[[noreturn]] void deadHandle(const std::type_info& type, ObjectId id);
} // namespace detail

// Base of everything a handle can point at.
class Object {
public:
    Object() : id_(ObjectTable::add(this)) {}
    virtual ~Object() { ObjectTable::remove(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

// A handle that knows when its target is gone. Copying it copies the
// reference; it never owns.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    Ref(T& target) : id_(static_cast<const Object&>(target).id()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    // The live target, or null once it has been destroyed.
    T* get() const {
        if (!id_) return nullptr;
        return static_cast<T*>(ObjectTable::resolve(id_));
    }
    // The live target. Dereferencing a handle whose object is gone is
    // misuse: it stops a debug build, and a release build logs it and ends
    // the callback it happened in rather than touching freed memory.
    T* operator->() const { return live(); }
    T& operator*() const { return *live(); }
    // "Refers to a live object".
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(const T* other) const { return get() == other; }

    // A handle from an untyped object, empty when the type does not match.
    static Ref cast(Object* object) { return Ref(dynamic_cast<T*>(object)); }

private:
    T* live() const {
        if (T* t = get()) [[likely]]
            return t;
        detail::deadHandle(typeid(T), id_);
    }

    ObjectId id_;
};

} // namespace peel

template <> struct std::hash<peel::ObjectId> {
    size_t operator()(const peel::ObjectId& id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.generation) << 32) | id.index);
    }
};
