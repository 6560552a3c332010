#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/json_reader.h"

namespace peel {
namespace {

// The items of a streamed array are read one at a time, in file order, with
// their pointers, and are not kept; the rest of the document is, and the
// problems of the whole file come out in file order.
TEST(JsonItemStream, HandsOverEachItemAndKeepsTheRest) {
    JsonReader r("s.json");
    std::vector<std::string> seen;
    r.streamItems("/events", [&](const JsonAt& item) {
        seen.push_back(item.pointer + "=" + item->dump());
        if (item->is_string()) r.error(item, "a string here");
    });
    ASSERT_TRUE(r.parse(R"({"before": {"a": 1, "a": 2},
        "events": [1, {"x": [2, 3]}, "three", {"y": 4, "y": 5}],
        "events": [99], "after": [6]})"));
    EXPECT_EQ(seen, (std::vector<std::string>{"/events/0=1", "/events/1={\"x\":[2,3]}", "/events/2=\"three\"",
                                              "/events/3={\"y\":4}"}));
    EXPECT_EQ(r.root()["events"], Json::array());
    EXPECT_EQ(r.root()["after"], Json::array({6}));
    EXPECT_EQ(r.root()["before"]["a"], 1);
    EXPECT_EQ(r.errors(), (std::vector<std::string>{
                              "s.json: /before/a: the key \"a\" appears twice in this object",
                              "s.json: /events/2: a string here",
                              "s.json: /events/3/y: the key \"y\" appears twice in this object",
                              "s.json: /events: the key \"events\" appears twice in this object",
                          }));
}

// Only the array at that pointer streams: an array of the same name deeper
// down, or an "events" that is not an array, is read as usual.
TEST(JsonItemStream, OnlyTheNamedArrayStreams) {
    JsonReader r("s.json");
    int handed = 0;
    r.streamItems("/events", [&](const JsonAt&) { ++handed; });
    ASSERT_TRUE(r.parse(R"({"inner": {"events": [1, 2]}, "events": {"0": 1}})"));
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(r.root()["inner"]["events"].size(), 2u);
}

} // namespace
} // namespace peel
