// A JSON text held as a tree writes back every byte it was read from, and an
// edit through it changes its own place only, in the layout around it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/json_text_tree.h"

namespace peel {
namespace {

TEST(JsonTextTree, WritesBackEveryByteItRead) {
    for (const char* text : {
             "{}",
             "  [ ]\n",
             "{\"a\":1,\"b\":[true,false,null]}",
             "{\n  \"//\": \"a \\\"quoted\\\" note\",\n  \"k\\u00e9y\" :  -1.5e3 ,\n  \"x\": {\"y\": "
             "[]}\n}\n",
             "[\n\t1,\n\t\"two\"\r\n]",
         }) {
        SCOPED_TRACE(text);
        auto tree = JsonTextTree::read(text);
        // Stops here on a failed read, since the next line dereferences the tree.
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->write(), text);
    }
    // A complete value with more text after it is refused, as is a member without a value.
    EXPECT_FALSE(JsonTextTree::read("{\"a\": 1} trailing"));
    EXPECT_FALSE(JsonTextTree::read("{\"a\": }"));
    EXPECT_EQ(JsonTextTree::read("{\"k\\u00e9y\": 1}")->root->entries()[0].key, "k\xc3\xa9y");
}

TEST(JsonTextTree, EditsKeepTheLayoutAroundThem) {
    // The same list on one line and on many, so that an edit has to follow the separators it
    // finds.
    const std::string inline_ = "{\"list\": [1, 2, 3], \"o\": {\"a\": 1}}";
    const std::string lines = "{\n  \"list\": [\n    1,\n    2,\n    3\n  ]\n}\n";
    struct Case {
        const char* what;
        std::string text;
        std::function<void(JsonTextTree&)> edit;
        std::string expected;
    };
    // Indexes count from 0, so /list/1 is the 2. Taking out the last item must also take the comma
    // before it, and insertItem without an index appends. The many-line value gains two spaces on
    // its inner lines and loses its final newline.
    std::vector<Case> cases = {
        {"a value replaced", inline_, [](JsonTextTree& t) { t.at("/list/1")->replace("20"); },
         "{\"list\": [1, 20, 3], \"o\": {\"a\": 1}}"},
        {"the first item out", inline_, [](JsonTextTree& t) { t.at("/list")->erase(0); },
         "{\"list\": [2, 3], \"o\": {\"a\": 1}}"},
        {"the last item out", lines, [](JsonTextTree& t) { t.at("/list")->erase(2); },
         "{\n  \"list\": [\n    1,\n    2\n  ]\n}\n"},
        {"a middle item out", lines, [](JsonTextTree& t) { t.at("/list")->erase(1); },
         "{\n  \"list\": [\n    1,\n    3\n  ]\n}\n"},
        {"an item at the end", lines, [](JsonTextTree& t) { t.at("/list")->insertItem("4"); },
         "{\n  \"list\": [\n    1,\n    2,\n    3,\n    4\n  ]\n}\n"},
        {"an item at the front", inline_, [](JsonTextTree& t) { t.at("/list")->insertItem("0", 0); },
         "{\"list\": [0, 1, 2, 3], \"o\": {\"a\": 1}}"},
        {"a member added", inline_, [](JsonTextTree& t) { t.at("/o")->set("b", "\"x\""); },
         "{\"list\": [1, 2, 3], \"o\": {\"a\": 1, \"b\": \"x\"}}"},
        {"a many-line value indented where it goes", lines,
         [](JsonTextTree& t) { t.root->set("more", "{\n  \"a\": 1\n}\n"); },
         "{\n  \"list\": [\n    1,\n    2,\n    3\n  ],\n  \"more\": {\n    \"a\": 1\n  }\n}\n"},
        {"an item moved to another array", inline_,
         [](JsonTextTree& t) { t.at("/o")->set("m", "[]").adopt(t.at("/list")->take(2)); },
         "{\"list\": [1, 2], \"o\": {\"a\": 1, \"m\": [3]}}"},
        {"the only member out", inline_, [](JsonTextTree& t) { t.at("/o")->eraseMember("a"); },
         "{\"list\": [1, 2, 3], \"o\": {}}"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = JsonTextTree::read(c.text);
        ASSERT_TRUE(tree);
        // The tree is read anew for each case, so no edit carries over into the next.
        c.edit(*tree);
        EXPECT_EQ(tree->write(), c.expected);
    }
}

} // namespace
} // namespace peel
