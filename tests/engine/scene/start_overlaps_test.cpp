/*
 * Builds small scenes as JSON text, passes each through checkSceneText and looks at the warnings
 * that come back. A table pairs the objects of a scene with the fragments its one warning must
 * contain, or with no fragments where the check must stay silent. The test hands over text and
 * steps no physics, and it demands that no case reports an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_file.h"

namespace peel {
namespace {

// `count` bodies as objects of a scene, the i-th placed by `at(i)`.
template <class At> std::string bodies(int count, const std::string& shape, At at) {
    // The comma goes before each object but the first, so the result fits into a JSON array.
    // `at(i)` is pasted in raw after "position", so it may close that value and add more keys, as
    // the stretched cubes do with "scale".
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) + R"(", "position": )" +
               at(i) + R"(, "components": [{"type": "Rigidbody"}, )" + shape + "]}";
    return out;
}

// Ignores the index, so bodies placed by it share one spot.
std::string point(int) {
    return "[0, 2, 0]";
}

// `check` points out bodies heaped inside one another, where the physics
// world would run out of contact pairs, and stays quiet about bodies that
// merely touch, or colliders without bodies.
TEST(StartOverlaps, HeapsOfBodiesAreWarnedAboutAndTouchingOnesAreNot) {
    const std::string sphere = R"({"type": "SphereCollider", "fields": {"radius": 0.5}})";
    const std::string cube = R"({"type": "BoxCollider"})";
    struct Case {
        const char* name;
        std::string objects;
        std::vector<std::string> warning; // fragments of the one warning; none: no warning
    };
    // Paths count from 0: after the lone Ground the heap starts at /objects/1, while the heap
    // inside Holder is reported at its parent, /objects/0.
    const Case cases[] = {
        {"a heap of spheres at one point, after a lone object",
         R"({"name": "Ground"},)" + bodies(40, sphere, point),
         {"heap.json: /objects/1: bodies start inside one another in numbers: at least ",
          "among the 40 bodies"}},
        {"a heap placed inside a parent that moves it",
         R"({"name": "Holder", "position": [50, 0, 0], "children": [)" + bodies(30, sphere, point) + "]}",
         {"heap.json: /objects/0: bodies start inside one another"}},
        {"a wall of long bricks that touch",
         bodies(400, R"({"type": "BoxCollider", "fields": {"size": [2, 1, 1]}})",
                [](int i) {
                    // Bricks are 2 wide and 1 high, 20 to a row: brick 21 lands at [2, 1, 0], so
                    // neighbours share faces without overlapping.
                    return "[" + std::to_string(2 * (i % 20)) + ", " + std::to_string(i / 20) + ", 0]";
                }),
         {}},
        {"a column of stretched cubes resting on one another",
         bodies(300, cube, [](int i) { return "[0, " + std::to_string(i) + R"(, 0], "scale": [3, 1, 2])"; }),
         {}},
        {"colliders without bodies at one point",
         [&] {
             std::string out;
             for (int i = 0; i < 40; ++i)
                 out += std::string(i ? "," : "") + R"({"components": [)" + cube + "]}";
             return out;
         }(),
         {}},
        {"a few bodies inside each other", bodies(10, sphere, point), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        std::vector<std::string> errors =
            checkSceneText(R"({"objects": [)" + c.objects + "]}", "heap.json", &warnings);
        ASSERT_TRUE(errors.empty()) << errors.front();
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        // The fragments leave out the number after "at least", so the test does not depend on how
        // many overlaps get counted.
        for (const std::string& fragment : c.warning)
            EXPECT_NE(warnings[0].find(fragment), std::string::npos) << warnings[0];
    }
}

} // namespace
} // namespace peel
