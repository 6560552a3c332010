#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_file.h"

namespace peel {
namespace {

std::string pauseMenuWith(const std::string& homeScene) {
    return R"({"objects": [{"components": [{"type": "PauseMenu", "fields": {"homeScene": ")" + homeScene +
           R"("}}]}]})";
}

// The pause menu's home scene is a scene path: check holds it to a scene file
// under assets/, as the loader would find it when the button is pressed.
TEST(ScenePathCheck, AHomeScenePathMustNameASceneFile) {
    struct Case {
        const char* path;
        const char* said; // empty: accepted
    };
    const Case cases[] = {
        {"scenes/home.json", ""},
        {"scenes/hom.json",
         "no scene file \"scenes/hom.json\" under assets/ (did you mean \"scenes/home.json\"?)"},
        {"scenes.json", "\"scenes.json\" is not a scene"},
        {"../home.json", "may not leave assets/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> errors = checkSceneText(pauseMenuWith(c.path), "menu.json");
        if (!*c.said) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("menu.json: /objects/0/components/0/fields/homeScene: ", 0), 0u)
            << errors[0];
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
        // Loading takes the file as it is: the path is only followed when the button is pressed.
        EXPECT_TRUE(checkSceneText(pauseMenuWith(c.path), "menu.json", nullptr, CheckDepth::Loader).empty());
    }
}

} // namespace
} // namespace peel
