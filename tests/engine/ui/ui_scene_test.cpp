/*
 * Loads UI scenes from JSON and checks that layout, button wiring, pointer triggers, audio and
 * dragging work with no setup code beyond the file. The first test uses an inline scene whose
 * button calls back into a counting component by reflected names; the other two load the demo
 * scene from the source assets and reach its objects by path below the canvas. Input arrives
 * either through the event system's click calls, whose results are checked at once, or as touches
 * injected into the stage, which are followed by a step before anything is checked.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/rect_transform.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_file.h"
#include "ui_test_util.h"

namespace peel {

// A target for buttons wired in scene data.
struct UiSceneCounter : Component {
    // Separate counts let the test tell a press, a release and a completed click apart.
    int clicks = 0, downs = 0, ups = 0;
    void Click() { ++clicks; }
    void Down() { ++downs; }
    void Up() { ++ups; }
};

// The operation names are what the scene's "method" strings refer to, so renaming one here means
// changing sceneText as well.
PEEL_REFLECT(UiSceneCounter, "UiSceneCounter") {
    type.base<Component>()
        .operation("Click", &UiSceneCounter::Click)
        .operation("Down", &UiSceneCounter::Down)
        .operation("Up", &UiSceneCounter::Up);
}

namespace {

// The wiring refers to the component id "count", not the object id "counter". One trigger gives
// its eventID as a name and the other as the number 3, so both spellings are covered.
const char* sceneText = R"({"objects": [
  {"id": "counter", "name": "Counter", "components": [{"type": "UiSceneCounter", "id": "count"}]},
  {"id": "canvas", "name": "Canvas", "components": [
     {"type": "Canvas", "fields": {"referenceResolution": [1000, 2000], "matchWidthOrHeight": 1, "sortingOrder": 2}}],
   "children": [
     {"id": "panel", "name": "WinPanel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}],
      "children": [
        {"id": "next", "name": "NextButton", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                                 "anchoredPosition": [0, 100], "sizeDelta": [400, 120]}},
           {"type": "Image", "fields": {"color": [0.2, 0.8, 0.2, 1]}},
           {"type": "Button", "fields": {"onClick": [{"target": {"ref": "count"}, "method": "Click"}]}},
           {"type": "PointerEventReceiver", "fields": {"triggers": [
              {"eventID": "PointerDown", "callback": [{"target": {"ref": "count"}, "method": "Down"}]},
              {"eventID": 3, "callback": [{"target": {"ref": "count"}, "method": "Up"}]}]}}],
         "children": [
           {"id": "label", "name": "Label", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              {"type": "RichTextLabel", "fields": {"text": "<b>Next</b>", "fontSize": 48, "alignment": "MiddleCenter",
                                                  "color": [1, 1, 1, 1]}}]}]}]}]}
]})";

TEST(UiScene, ComponentsAndWiringComeFromSceneFiles) {
    test::UiFixture f({500, 1000});
    SceneLoadResult r = loadSceneText(f.h.scene(), sceneText, "ui.json");
    // The streamed message is evaluated only when the assertion fails, so front() isn't reached on
    // an empty error list.
    ASSERT_TRUE(r.ok()) << r.errors.front();
    auto* counter = f.h.scene().find("Counter")->getComponent<UiSceneCounter>();
    auto* button = f.h.scene().find("Canvas/WinPanel/NextButton")->getComponent<Button>();
    ASSERT_TRUE(counter && button);
    auto* label = f.h.scene().find("Canvas/WinPanel/NextButton/Label")->getComponent<RichTextLabel>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    // The scene doesn't set this field, so the check covers its default.
    EXPECT_TRUE(label->supportRichText);

    // Scale 0.5 on this screen: the button is 200 x 60 pixels, 50 pixels above the bottom.
    UiRect rect = button->gameObject().getComponent<RectTransform>()->screenRect();
    // Matching height gives 1000 / 2000 = 0.5. The anchor is at the middle of the bottom edge, x =
    // 250, and the pivot takes off half the 200 pixel width: 250 - 100 = 150. The offset of 100
    // units becomes y = 50.
    EXPECT_EQ(rect.min, Vec2(150, 50));
    EXPECT_EQ(rect.size, Vec2(200, 60));

    // One click must run both pointer triggers as well as onClick, once apiece.
    EXPECT_TRUE(f.events->clickButton(*button));
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->ups, 1);
    EXPECT_EQ(counter->clicks, 1);
    // The panel behind takes a press elsewhere, and nothing is clicked.
    EXPECT_FALSE(f.events->click({20, 900}));
    EXPECT_EQ(counter->clicks, 1);

    f.h.step();
    EXPECT_GT(f.ui->drawList().quads.size(), 4u); // panel, button and the four letters
}

} // namespace
} // namespace peel

namespace peel {
namespace {

// Below the canvas, inactive objects included.
GameObject* below(Scene& scene, const char* path) {
    GameObject* canvas = scene.find("Canvas");
    Transform* t = canvas ? canvas->transform().find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
// Null means either that the path leads nowhere or that the object there has no Button.
Button* buttonAt(Scene& scene, const char* path) {
    GameObject* go = below(scene, path);
    return go ? go->getComponent<Button>() : nullptr;
}

TEST(UiScene, TheDemoSceneShowsAndHidesItsPanelsByClicks) {
    test::UiFixture f({540, 960});
    SceneLoadResult r = loadSceneFile(f.h.scene(), PEELRUN_SOURCE_ASSETS "/scenes/ui-demo.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    Scene& scene = f.h.scene();
    GameObject* win = below(scene, "win");
    ASSERT_TRUE(win);
    EXPECT_FALSE(win->activeSelf());
    Button* showWin = buttonAt(scene, "ShowWinButton");
    ASSERT_TRUE(showWin);
    EXPECT_TRUE(f.events->clickButton(*showWin));
    EXPECT_TRUE(win->activeSelf());
    // The panel now lies over the buttons below it.
    EXPECT_FALSE(f.events->clickButton(*showWin));
    f.h.step();
    Button* next = buttonAt(scene, "win/NextButton");
    ASSERT_TRUE(next);
    // This button lies inside the panel, so it can still be clicked while the panel covers the
    // others, and its click closes the panel.
    EXPECT_TRUE(f.events->clickButton(*next));
    EXPECT_FALSE(win->activeSelf());

    // Holding the hold area hides its hint until the finger lifts.
    GameObject* hint = below(scene, "HoldArea/HoldHint");
    ASSERT_TRUE(hint);
    f.stage().inject(InputEvent::touch(0, TouchPhase::Began, {270, 672}));
    // The hint is checked between press and release, so the two touches need a step apiece.
    f.h.step();
    EXPECT_FALSE(hint->activeSelf());
    f.stage().inject(InputEvent::touch(0, TouchPhase::Ended, {270, 672}));
    f.h.step();
    EXPECT_TRUE(hint->activeSelf());
}

TEST(UiScene, TheDemoSoundBoardPlaysItsSoundsAndTheBlockDrags) {
    test::UiFixture f({540, 960});
    installAudio(f.h.engine(), AudioOptions{true});
    SceneLoadResult r = loadSceneFile(f.h.scene(), PEELRUN_SOURCE_ASSETS "/scenes/ui-demo.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    Scene& scene = f.h.scene();
    f.h.step();
    for (const char* name : {"cut", "coin", "hit5"}) {
        SCOPED_TRACE(name);
        std::string path = std::string("SoundBoard/Sound ") + name;
        Button* b = buttonAt(scene, path.c_str());
        ASSERT_TRUE(b);
        auto* source = b->gameObject().getComponent<AudioSource>();
        ASSERT_TRUE(source && source->clip);
        // Checked just before the click, so that a sound already started by loading or by an
        // earlier button in the loop can't pass for this one's.
        EXPECT_FALSE(source->isPlaying());
        EXPECT_TRUE(f.events->clickButton(*b));
        EXPECT_TRUE(source->isPlaying());
    }
    GameObject* knob = below(scene, "DragArea/Knob");
    ASSERT_TRUE(knob);
    auto& rect = *knob->getComponent<RectTransform>();
    // A copy taken before the drag, while rect stays a reference and shows the new position
    // afterwards. The centre below is in screen pixels, but anchoredPosition is in canvas units.
    Vec2 start = rect.anchoredPosition;
    Vec2 centre = rect.screenRect().center();
    f.stage().inject(InputEvent::touch(3, TouchPhase::Began, centre));
    f.h.step();
    f.stage().inject(InputEvent::touch(3, TouchPhase::Moved, centre + Vec2(60, 0)));
    f.h.step();
    f.stage().inject(InputEvent::touch(3, TouchPhase::Ended, centre + Vec2(60, 0)));
    f.h.step();
    // The finger moves 60 pixels right, which is at least 60 units here, so 50 leaves some slack.
    // It doesn't move vertically, so y must stay put.
    EXPECT_GT(rect.anchoredPosition.x, start.x + 50); // the canvas has more units than the screen pixels
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, start.y);
}

} // namespace
} // namespace peel
