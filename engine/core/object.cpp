#include "engine/core/object.h"

#include <vector>

namespace peel {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used
    std::vector<uint32_t> free;
    size_t live = 0;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

Object* ObjectTable::resolve(ObjectId id) {
    auto& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

ObjectId ObjectTable::add(Object* object) {
    auto& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    Slot& s = t.slots[index];
    s.object = object;
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    ++t.live;
    return {index, s.generation};
}

void ObjectTable::remove(ObjectId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation; // outstanding handles stop resolving at once
    if (s.generation == 0) s.generation = 1;
    t.free.push_back(id.index);
    --t.live;
}

size_t ObjectTable::liveCount() { return table().live; }

} // namespace peel
