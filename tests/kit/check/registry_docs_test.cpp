#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"

namespace peel::test {
namespace {

// Where a registration lives, relative to the source tree ("kit/input/...").
std::string sourceFolder(const TypeInfo& t) {
    std::filesystem::path tree = std::filesystem::path(PEELRUN_TEST_DATA).parent_path().parent_path();
    std::filesystem::path source(t.source);
    std::string rel = (source.is_relative() ? source : source.lexically_relative(tree)).generic_string();
    // A build folder inside the tree names the sources "../kit/...".
    while (rel.starts_with("../") || rel.starts_with("./"))
        rel.erase(0, rel.find('/') + 1);
    return rel;
}

// Every type the engine, the kit and the game register says what it is for,
// and so does each of its fields, events, properties and operations: the type
// listing and docs/components.md show these lines to designers. (Types the
// tests register for themselves are left out.)
TEST(RegistryDocs, EveryTypeAndMemberHasADescription) {
    std::vector<std::string> undescribed;
    int walked = 0;
    for (const TypeInfo* t : TypeRegistry::all()) {
        std::string folder = sourceFolder(*t);
        if (!folder.starts_with("kit/") && !folder.starts_with("engine/") && !folder.starts_with("game/"))
            continue;
        ++walked;
        if (t->doc.empty()) undescribed.push_back(t->name + " (" + folder + ")");
        for (auto& f : t->fields)
            if (f.doc.empty())
                undescribed.push_back(t->name + "." + f.name + (f.isEvent ? " (event)" : " (field)"));
        for (auto& p : t->properties)
            if (p.doc.empty()) undescribed.push_back(t->name + "." + p.name + " (property)");
        for (auto& o : t->operations)
            if (o.doc.empty()) undescribed.push_back(t->name + "." + o.name + " (operation)");
    }
    // The walk found the registrations at all (the source names are what it goes by).
    EXPECT_GT(walked, 0);
    std::string list;
    for (auto& u : undescribed)
        list += "\n  " + u;
    EXPECT_TRUE(undescribed.empty()) << "without a description (add .doc(\"...\") to the registration):"
                                     << list;
}

} // namespace
} // namespace peel::test
