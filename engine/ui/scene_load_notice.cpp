/*
 * Puts a failed scene load on screen as a notice in the scene that is still running.
 * showSceneLoadFailures subscribes to the SceneManager; its listener words the failure from the
 * manager's error list and hands it to showNotice, which builds a canvas, a panel and a label. No
 * handle to the notice is kept: clearNotice finds it among the scene's roots by name.
 */
#include "engine/ui/scene_load_notice.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace peel {

namespace {
// The inset is per side, so the size delta is minus twice it: 40 gives -80. A RectTransform
// already on the object is reused.
RectTransform& stretch(GameObject& go, Vec2 anchorMin, Vec2 anchorMax, Vec2 inset) {
    RectTransform* found = go.getComponent<RectTransform>();
    RectTransform& rt = found ? *found : go.addComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.sizeDelta = -2.0f * inset;
    return rt;
}

void show(Engine& engine, SceneManager& scenes, int index) {
    // A negative index means there is no level number to name.
    std::string title =
        index >= 0 ? cat("Level ", index, " could not be loaded") : "The scene could not be loaded";
    std::string reason = scenes.lastErrors().empty() ? std::string() : scenes.lastErrors().front();
    // Counts the errors beyond the first: three errors give " (and 2 more)".
    std::string more =
        scenes.lastErrors().size() > 1 ? cat(" (and ", scenes.lastErrors().size() - 1, " more)") : "";
    showNotice(engine, title, (reason.empty() ? scenes.failedScenePath() : reason), more);
}
} // namespace

void clearNotice(Engine& engine) {
    Scene& scene = engine.scene();
    // Collected first and destroyed afterwards, so the root list is not walked while objects leave
    // it.
    std::vector<Ref<GameObject>> earlier;
    for (Transform* root : scene.roots())
        if (root->gameObject().name() == sceneLoadNoticeName) earlier.emplace_back(root->gameObject());
    for (auto& notice : earlier)
        if (notice) scene.destroyImmediate(*notice);
}

void showNotice(Engine& engine, const std::string& title, std::string reason, const std::string& more) {
    clearNotice(engine);
    Scene& scene = engine.scene();
    // Only the reason is cut, to 240 bytes plus the dots; the count in more is appended later and
    // survives.
    if (reason.size() > 240) {
        reason.resize(240);
        reason += "...";
    }
    GameObject& root = scene.createObject(sceneLoadNoticeName);
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = 1000; // over everything the running scene draws
    GameObject& panel = scene.createObject("Panel", &root.transform());
    panel.addComponent<Image>().color = Color(0.1f, 0.05f, 0.05f, 0.85f);
    stretch(panel, {0, 0.68f}, {1, 0.95f}, {40, 0});
    GameObject& label = scene.createObject("Message", &panel.transform());
    Text& text = label.addComponent<Text>();
    // The first error names the file and the place; the log has the others.
    text.text = title + "\n\n" + reason + more + "\n\nThe full report is in the log.";
    text.fontSize = 36;
    text.color = Color(1, 0.85f, 0.8f, 1);
    stretch(label, {0, 0}, {1, 1}, {30, 30});
}

void showSceneLoadFailures(Engine& engine) {
    SceneManager* scenes = engine.find<SceneManager>();
    if (!scenes) return;
    // The listener keeps the engine by reference and the manager by pointer, so both must outlive
    // it.
    scenes->sceneLoadFailed.addListener([&engine, scenes](int index) { show(engine, *scenes, index); });
}

} // namespace peel
