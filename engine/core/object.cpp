/*
 * Gives each Object an id made of a slot index and a generation, and words the failure when a
 * handle outlives its target. Freed slots are reused through a free list, and the generation moves
 * on at both add and remove, so an id resolves only while its own object is live. The slots sit in
 * a function-local static, which resolve reads through a mirrored pointer and count that add
 * refreshes.
 */
#include "engine/core/object.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_assert.h"
#include "engine/core/log.h"
#include "engine/core/misuse.h"
#include "engine/reflect/type_registry.h"

namespace peel {
namespace {

using Slot = ObjectTable::Slot;

struct Departed {
    uint32_t generation = 0;
    std::string name;
};

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used
    std::vector<Departed> departed;  // by slot, grown when a name is told
    std::vector<uint32_t> free;
    size_t live = 0;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

ObjectId ObjectTable::add(Object* object) {
    auto& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
        // The push may have moved the vector's storage; without this, resolve would go on reading
        // the old block.
        slots_ = t.slots.data();
        slotCount_ = uint32_t(t.slots.size());
    }
    Slot& s = t.slots[index];
    PEEL_ASSERT(!s.object, "a free slot of the handle table still holds an object");
    s.object = object;
    // Generation 0 marks an empty id, so a wrap lands on 1. A new slot starts at 1, its removal
    // leaves 2 and the next object there gets 3.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    ++t.live;
    return {index, s.generation};
}

void ObjectTable::remove(ObjectId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    // Only an object's destructor takes its id out, once.
    PEEL_ASSERT(s.generation == id.generation && s.object,
                "an id left the handle table that is not the live one of its slot");
    // A second remove of one id ends here, since the first moved the generation on; the index
    // would otherwise enter the free list twice.
    if (s.generation != id.generation) return;
    PEEL_ASSERT(t.live > 0, "the handle table counts fewer live objects than leave it");
    s.object = nullptr;
    ++s.generation; // outstanding handles stop resolving at once
    if (s.generation == 0) s.generation = 1;
    t.free.push_back(id.index);
    --t.live;
    ++removals_;
}

size_t ObjectTable::liveCount() {
    return table().live;
}

void ObjectTable::setDepartedName(ObjectId id, std::string name) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    if (t.departed.size() <= id.index) t.departed.resize(t.slots.size());
    t.departed[id.index] = {id.generation, std::move(name)};
}

std::string ObjectTable::departedName(ObjectId id) {
    auto& t = table();
    // A name is given out only for the generation it was stored with, so a handle to another
    // occupant of the slot gets an empty string.
    if (id.index >= t.departed.size() || t.departed[id.index].generation != id.generation) return {};
    return t.departed[id.index].name;
}

namespace detail {

void deadHandle(const std::type_info& type, ObjectId id) {
    std::string typeName = demangledName(type);
    std::string line;
    if (!id) {
        line = cat(typeName, ": dereferenced through an empty handle");
    } else if (std::string name = ObjectTable::departedName(id); !name.empty()) {
        line = cat(typeName, " '", name, "': used through a handle after it was destroyed");
    } else {
        line = cat(typeName, " (slot ", id.index, ", generation ", id.generation,
                   "): used through a handle after it was destroyed");
    }
    reportMisuseAndThrow(line);
}

} // namespace detail

} // namespace peel
