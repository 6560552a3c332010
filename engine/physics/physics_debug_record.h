#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace peel {

// What the simulation did lately, kept while a tool watches (the inspector's
// debug drawing); the world fills it only while one is attached.
struct PhysicsDebugRecord {
    struct Contact {
        Vec3 point;
        Vec3 normal;
    };
    struct Cast {
        Vec3 origin;
        Vec3 direction;   // unit length
        float length = 0; // to the nearest hit, else as far as the query reached
        float radius = 0; // 0: a ray; else a swept sphere
        bool hit = false;
    };
    std::vector<Contact> contacts; // touching points of the last step
    std::vector<Cast> casts;       // queries of the frame `castFrame`
    uint64_t castFrame = 0;
    static constexpr size_t limit = 4096; // per list: a tool's view, not a log
};

} // namespace peel
