#pragma once
// What the in-game inspector knows and does, apart from drawing: the
// selection, the hierarchy, the selected object's members shown and edited
// through the registry, operations as buttons, holding and stepping the game,
// the debug drawing's lines, the frame's phase times, the log, and saving
// the scene back to its file. Tests drive it headless; the window draws it.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/inspector/debug_draw.h"
#include "engine/inspector/frame_timeline.h"
#include "engine/inspector/inspector_fields.h"
#include "engine/inspector/log_history.h"
#include "engine/physics/physics_debug_record.h"
#include "engine/scene/scene_writer.h"

namespace peel {

class Engine;
class GameObject;
class Camera;
class Component;
struct SceneOrigin;

// One thing the selected object shows: the object itself, then each component.
struct MemberGroup {
    Ref<Object> target;
    std::string title;      // "GameObject", "Transform", the component's type
    bool component = false; // has an enabled flag
    bool enabled = true;
    std::vector<FieldRow> rows;
    std::vector<FieldRow> properties; // a component's other properties, for a folded group
    std::vector<std::string> buttons; // operations that take no argument
    std::string note;                 // why changes to it cannot be saved, when they cannot
};

struct HierarchyRow {
    GameObject* object = nullptr;
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool match = true; // false: shown only as the way to a match
};

class Inspector {
public:
    explicit Inspector(Engine& engine);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    Engine& engine() const { return engine_; }

    // While watching, the frame's phases are timed and the physics keeps its
    // contacts and casts; the window watches while it is open.
    void watch(bool on);
    bool watching() const { return watching_; }

    // Selection.
    void select(GameObject* object);
    GameObject* selected() const;
    // Selects what is under a point of the main camera's view (pixels, origin
    // bottom-left); false when nothing is there (the selection stays).
    bool selectAt(Vec2 point, Vec2 screen);
    // By a "/"-separated path of names from a root, inactive objects too.
    GameObject* findByPath(std::string_view path) const;

    // The scene as a tree, pre-order. A search text (a part of the name, any
    // case) shows the objects whose name holds it and the way down to them.
    std::vector<HierarchyRow> hierarchy(std::string_view search = {}) const;
    void setExpanded(const GameObject& object, bool expanded);

    // What the selected object shows.
    std::vector<MemberGroup> groups() const;
    MemberGroup group(Object& target) const;

    // Edits as the game would make them, refused as the rows say.
    InspectorEdit set(Object& target, std::string_view path, const Value& value);
    InspectorEdit setEnabled(Component& component, bool enabled);
    void setLocked(const Object& target, std::string_view path, bool locked);
    bool locked(const Object& target, std::string_view path) const;
    // Calls an operation that takes no argument.
    InspectorEdit press(Object& target, std::string_view operation);

    // Holding the game (the inspector's pause) and letting it go a step at a time.
    bool paused() const;
    void setPaused(bool paused);
    void stepFrame();
    void stepFixedStep();
    float timeScale() const;
    InspectorEdit setTimeScale(float scale);

    // Debug drawing; the lines also box the selection's renderers.
    DebugDrawOptions drawing;
    const std::vector<DebugLine>& debugLines();
    const PhysicsDebugRecord& physicsRecord() const { return physics_; }

    const FrameTimeline& frameTimes() const { return timeline_; }
    const LogHistory& log() const { return log_; }
    LogHistory& log() { return log_; }

    // The file the scene was loaded from ("" when it was not loaded from one).
    std::filesystem::path sceneFile() const;
    // Writes the author's edits (what was changed through the inspector)
    // into the text the scene was loaded from and that text to `file` (its
    // own file when empty); the rest of the file stays as it was.
    SceneWriteResult save(const std::filesystem::path& file = {});
    // Writes the live scene, everything the game has changed included.
    SceneWriteResult saveLiveState(const std::filesystem::path& file = {});
    // Edits made through the inspector that no save has written yet.
    int unsavedEdits() const;

    // Edit mode: the scene's objects are made and drawn, but no frame of the
    // game runs (no update, physics step, routine or first-frame hook).
    bool editing() const { return editing_; }
    // Starts edit mode over the scene as it was just loaded.
    void beginEditing();
    // From edit mode: the scene made afresh from its file and the author's
    // edits, and played. False (with the reason) when that text does not load.
    InspectorEdit play();
    // Back to edit mode: the scene as loaded plus the author's edits.
    InspectorEdit stop();
    // The scene made again from its file as it is on disk now; the edits no
    // save has written are dropped. Edit mode stays edit mode.
    InspectorEdit revert();

    // Changes to the scene's structure, kept as the author's edits.
    // A new empty object under `parent` (a root for null), selected.
    InspectorEdit addObject(GameObject* parent, const std::string& name);
    InspectorEdit addComponent(GameObject& object, std::string_view typeName);
    InspectorEdit removeObject(GameObject& object);
    InspectorEdit removeComponent(Component& component);
    // Gives the object another parent (a root for null), keeping its local
    // pose, at `index` among the parent's children (the end for -1).
    InspectorEdit moveObject(GameObject& object, GameObject* parent, int index = -1);
    // The component types an author can add, by name.
    static std::vector<std::string> addableComponentTypes();

    // Takes back the last edit made through the inspector.
    bool canUndo() const { return !undo_.empty(); }
    std::string undoLabel() const { return undo_.empty() ? "" : undo_.back().what; }
    InspectorEdit undo();

private:
    struct UndoStep {
        std::string what;
        ObjectId target;
        std::string path; // a member set: consecutive sets of it are one step
        std::function<InspectorEdit()> revert;
    };

    FieldContext context() const;
    std::string saveNote(const Object& target) const;
    SceneOrigin* authorOrigin() const;
    // What the author changed, recorded for saving; the step takes it back.
    void noteMember(Object& target, std::string_view path, std::optional<Value> before,
                    const FieldContext& ctx);
    void pushUndo(UndoStep step);
    void pushRemovalUndo(const std::string& what, ObjectId id, const SceneWriteResult& before);
    // The scene made again from its file with the author's edits in.
    InspectorEdit reload(bool play);
    InspectorEdit reloadText(const std::string& text);
    SceneWriteResult writeOut(const std::filesystem::path& file, bool liveState);
    // After a save of the author's edits into the scene's own file.
    void markSaved();

    Engine& engine_;
    Ref<GameObject> selected_;
    std::unordered_map<ObjectId, std::set<std::string, std::less<>>> locks_;
    std::unordered_set<ObjectId> expanded_;
    PhysicsDebugRecord physics_;
    FrameTimeline timeline_;
    LogHistory log_;
    std::vector<DebugLine> lines_;
    bool watching_ = false;
    bool editing_ = false;
    std::vector<UndoStep> undo_;
};

} // namespace peel
