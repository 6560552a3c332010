#pragma once
#include <string>
#include <vector>

#include "engine/reflect/value.h"

namespace peel {
class Scene;
}

namespace peel::test {

// Everything a scene holds that a file can set, object by object and field
// by field: names, tags, layers, active flags, local poses, components in
// order with their enabled flags and every registered field. References are
// written as the place of their target ("2/0 Blade #1 Rigidbody"), shared
// records and assets by content, so two scenes made apart compare.
struct SceneSnapshot {
    struct Entry {
        std::string where; // "2/0 Blade: Rigidbody#1.mass"
        Value value;
    };
    std::vector<Entry> entries;

    static SceneSnapshot of(const Scene& scene);
    // The differences, one line each (rotations compared approximately); empty when none.
    static std::vector<std::string> differences(const SceneSnapshot& a, const SceneSnapshot& b,
                                                size_t most = 20);
};

} // namespace peel::test
