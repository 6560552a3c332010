// The inspector drawn with Dear ImGui (its SDL2 and OpenGL 3 backends) over
// the game's window. Only this file sees ImGui; the model it draws is
// engine/inspector/inspector.h.
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/sdl_input_backend.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/render/camera.h"
#include "engine/render/render_stage.h"
#include "engine/scene/asset_paths.h"
#include "engine/ui/font_library.h"

namespace peel {
namespace {

ImVec4 toImGui(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Warnings are yellow and errors red; other levels fall through to light gray. The log list, the
// notes of a component group and a failed status line share these colors.
ImVec4 levelColor(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return {1.0f, 0.8f, 0.3f, 1};
    case LogLevel::Error:
        return {1.0f, 0.4f, 0.4f, 1};
    default:
        return {0.85f, 0.85f, 0.85f, 1};
    }
}

// Turns a reference into the text of its link. A component is named by its object with its type in
// brackets, as in "Door (Collider)", or "(component)" when it has no type info. Null gives "None",
// and an object of another kind gives plain "object".
std::string objectLabel(const Object* o) {
    if (!o) return "None";
    if (auto* c = dynamic_cast<const Component*>(o))
        return c->gameObject().name() + " (" + (c->type() ? c->type()->name : "component") + ")";
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->name();
    return "object";
}

// Draws the model in the render overlay and turns input into calls on it. Drawing reads the model
// directly, while changes to the scene are posted to the stage, so the rows and pointers in use
// stay valid until the draw is over. View matters such as the selection, folded rows and drawing
// options are changed on the spot.
class ImGuiInspectorView final : public InspectorView {
public:
    ImGuiInspectorView(Engine& engine, InspectorStage& stage, SDL_Window* window, SDL_GLContext context)
        : engine_(engine), stage_(stage), model_(stage.inspector()), window_(window), context_(context) {
        // Listening starts here and not in open(), because the key that opens the inspector has to
        // be heard while it is closed. The callback holds this, so the destructor has to take it
        // off again.
        listener_ = SdlInputBackend::addListener([this](const SDL_Event& e) { return hear(e); });
    }

    // The listener goes first, so no event can reach a half-destroyed view. The backends then shut
    // down in the reverse order of start(), with their context made current because they work on
    // the current one. If the inspector was never opened, there is no context to free.
    ~ImGuiInspectorView() override {
        SdlInputBackend::removeListener(listener_);
        if (!imgui_) return;
        ImGui::SetCurrentContext(imgui_);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(imgui_);
    }

    // Reading the request clears it, so one key press is reported once. Several presses between
    // two calls count as one.
    bool toggleAsked() override { return std::exchange(toggle_, false); }

    void open() override {
        // draw() needs the context, so it is made before the overlay is installed. Later openings
        // reuse it, along with the window positions it remembers.
        if (!imgui_) start();
        open_ = true;
        if (auto* render = engine_.find<RenderStage>()) render->setOverlay([this](Engine&) { draw(); });
    }

    // Removes the overlay but keeps the context for the next opening. With open_ false, hear()
    // stops feeding events to ImGui and lets them through to the game, except the toggle key.
    void close() override {
        open_ = false;
        if (auto* render = engine_.find<RenderStage>()) render->setOverlay(nullptr);
    }

private:
    Engine& engine_;
    InspectorStage& stage_;
    Inspector& model_;
    SDL_Window* window_;
    SDL_GLContext context_;
    // Null until the first open(); this also serves as the test for whether the backends have been
    // started.
    ImGuiContext* imgui_ = nullptr;
    int listener_ = 0;
    bool toggle_ = false, open_ = false;
    // The search box, the save box and the last message. They live here because ImGui widgets keep
    // no text of their own between frames once they lose focus.
    std::string search_, savePath_, status_;
    // Names for the "Add component..." list, asked for at its first drawing and then kept.
    std::vector<std::string> addable_;
    bool statusBad_ = false;
    // The log's count at the last drawing; a different count means lines have arrived and the list
    // should scroll.
    uint64_t logSeen_ = 0;

    // The context is made the first time the inspector opens: a run that
    // never opens it pays nothing for it.
    void start() {
        IMGUI_CHECKVERSION();
        imgui_ = ImGui::CreateContext();
        // ImGui works on one global current context, so each entry point here (drawing, events,
        // destruction) sets it before any other ImGui call.
        ImGui::SetCurrentContext(imgui_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // nothing written beside the game
        ImGui::StyleColorsDark();
        ImGui::GetStyle().Alpha = 0.96f;
        std::string font = cat(FontLibrary::DefaultDirectory, "/DejaVuSans.ttf");
        // ImGui asserts when asked to load a font file that is not there. Without this font it
        // falls back to its built-in one.
        if (std::filesystem::exists(font)) io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
        ImGui_ImplSDL2_InitForOpenGL(window_, context_);
        // The shader version has to suit the kind of context the window was given. If the query
        // fails, profile stays 0 and the desktop version is chosen.
        int profile = 0;
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
        ImGui_ImplOpenGL3_Init(profile == SDL_GL_CONTEXT_PROFILE_ES ? "#version 300 es"
                                                                    : "#version 330 core");
    }

    // -----------------------------------------------------------------------
    // Events

    bool hear(const SDL_Event& e) {
        // Tested before the open check so the key works in both states. Repeats are left out,
        // otherwise holding the key down would flip the inspector again and again.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
            toggle_ = true;
            return true;
        }
        if (!open_ || !imgui_) return false;
        ImGui::SetCurrentContext(imgui_);
        // ImGui gets the event whether or not it is then kept from the game. The capture flags
        // read below were worked out at its last NewFrame, so they describe the windows as last
        // drawn.
        ImGui_ImplSDL2_ProcessEvent(&e);
        ImGuiIO& io = ImGui::GetIO();
        switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            // Motion and wheel are held back from the game while ImGui wants the mouse, for
            // example over a window or during a drag that began in one.
            return io.WantCaptureMouse;
        case SDL_MOUSEBUTTONDOWN:
            if (io.WantCaptureMouse) return true;
            // A click in the view selects: the right button at any time, the
            // left one while the game is held (it would press in the game).
            if (e.button.button == SDL_BUTTON_RIGHT ||
                (e.button.button == SDL_BUTTON_LEFT && model_.paused())) {
                pickAt(e.button.x, e.button.y);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
            // Keeps typing in a text box, such as a search for a name, from also steering the
            // game.
            return io.WantCaptureKeyboard;
        default:
            return false; // releases always reach the game, so no press is left hanging
        }
    }

    // Converts a click from window coordinates (origin top-left) to drawable pixels (origin
    // bottom-left), which differ on high-density displays. With an 800x600 window and a 1600x1200
    // drawable the scale is 2, so a click at (100, 50) becomes (200, 1100).
    void pickAt(int x, int y) {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // The scale divides by the window size, so a window without area picks nothing.
        if (w <= 0 || h <= 0) return;
        float sx = float(dw) / float(w), sy = float(dh) / float(h);
        Vec2 point{float(x) * sx, float(h - y) * sy};
        Vec2 screen{float(dw), float(dh)};
        stage_.post([this, point, screen] {
            if (!model_.selectAt(point, screen)) say("nothing there to select", false);
        });
    }

    // -----------------------------------------------------------------------
    // Acting through the model, between frames

    void say(std::string text, bool bad) {
        // There is one message at a time: a new one replaces the last, which otherwise stays on
        // show under the save buttons.
        status_ = std::move(text);
        statusBad_ = bad;
    }

    void edit(Object& target, const std::string& path, Value value) {
        // The edit runs after this drawing, when the object may be gone, so it is held by a Ref
        // and looked up again inside the job. If it is gone the edit is dropped silently; a
        // refusal by the model is shown with the field's path, and success says nothing.
        Ref<Object> ref(&target);
        stage_.post([this, ref, path, value] {
            if (Object* o = ref.get())
                if (InspectorEdit e = model_.set(*o, path, value); !e) say(path + ": " + e.why, true);
        });
    }

    // -----------------------------------------------------------------------
    // Drawing

    void draw() {
        ImGui::SetCurrentContext(imgui_);
        // The order matters: the backends prepare first, the SDL one filling in the display size
        // and input, and ImGui::NewFrame then uses them. DisplaySize is valid for this frame after
        // that.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImVec2 size = ImGui::GetIO().DisplaySize;
        drawDebugLines(size);
        // Two columns, each capped in width, with margins of 6. At 1280x720 the left one is
        // min(300, 384) = 300 wide. Scene is 417.6 high from y = 6, Frame starts at 429.6 and is
        // 284.4 high, ending at 714, which leaves 6 below.
        float side = std::min(300.0f, size.x * 0.3f), right = std::min(390.0f, size.x * 0.36f);
        window("Scene", {6, 6}, {side, size.y * 0.58f}, [&] { drawScene(); });
        window("Frame", {6, size.y * 0.58f + 12}, {side, size.y * 0.42f - 18}, [&] { drawFrame(); });
        window("Inspector", {size.x - right - 6, 6}, {right, size.y * 0.72f}, [&] { drawSelection(); });
        window("Log", {size.x - right - 6, size.y * 0.72f + 12}, {right, size.y * 0.28f - 18},
               [&] { drawLog(); });
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // The packaged backend is built for desktop GL: under GLES it saves and
        // restores state GLES does not have (the polygon mode). Its errors are
        // its own and must not reach the game's checks (a screenshot's read).
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // The position and size are first defaults, so a window the user moves or resizes stays as it
    // was left. End() has to be called even when Begin() returns false for a collapsed window, so
    // it stands outside the condition.
    template <class F> void window(const char* name, ImVec2 pos, ImVec2 size, F&& body) {
        ImGui::SetNextWindowPos(pos, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
        if (ImGui::Begin(name)) body();
        ImGui::End();
    }

    void drawDebugLines(ImVec2 size) {
        // The lines are projected through the main camera, or the first one found when no camera
        // is main. With no camera at all there is nothing to project through.
        Camera* camera = Camera::main(engine_.scene());
        if (!camera) {
            auto all = Camera::all(engine_.scene());
            if (all.empty()) return;
            camera = all.front();
        }
        // A window of no height would divide by zero, so the aspect falls back to 1.
        float aspect = size.y > 0 ? size.x / size.y : 1;
        // The background list is painted behind the ImGui windows, so the lines lie over the game
        // but under the panels.
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        Vec2 screen(size.x, size.y);
        for (const DebugLine& line : model_.debugLines()) {
            Vec2 a, b;
            if (!projectLine(*camera, aspect, screen, line, a, b)) continue;
            list->AddLine({a.x, a.y}, {b.x, b.y}, ImGui::GetColorU32(toImGui(line.color)), 1.5f);
        }
    }

    // Runs a model action between frames and tells how it went.
    void act(std::string what, std::function<InspectorEdit()> action) {
        // The action runs later, so callers capture by value and hold objects by Ref, not by
        // pointer. A refusal reads as, for example, "Undo: " and the reason.
        stage_.post([this, what, action] {
            if (InspectorEdit e = action(); !e) say(what + ": " + e.why, true);
        });
    }

    void drawMode() {
        if (model_.editing()) {
            ImGui::TextColored({1, 0.8f, 0.3f, 1}, "EDIT MODE");
            ImGui::SameLine();
            if (ImGui::Button("Play")) act("Play", [this] { return model_.play(); });
        } else {
            if (ImGui::Button("Stop")) act("Stop", [this] { return model_.stop(); });
        }
        ImGui::SameLine();
        // canUndo() is asked several times here, and the answers have to agree or BeginDisabled
        // and EndDisabled would not pair up. They do, because the buttons post their action
        // instead of running it during the drawing.
        if (!model_.canUndo()) ImGui::BeginDisabled();
        std::string undo = model_.canUndo() ? "Undo " + model_.undoLabel() : std::string("Undo");
        if (ImGui::Button(undo.c_str())) act("Undo", [this] { return model_.undo(); });
        if (!model_.canUndo()) ImGui::EndDisabled();
    }

    void drawStructure() {
        GameObject* selected = model_.selected();
        // A Ref to the selection for the jobs below, which may run after the object was removed;
        // they then refuse with "it is gone".
        Ref<GameObject> ref(selected);
        if (ImGui::SmallButton("+ object"))
            act("Add", [this] { return model_.addObject(nullptr, "GameObject"); });
        if (!selected) return;
        ImGui::SameLine();
        if (ImGui::SmallButton("+ child"))
            act("Add", [this, ref] {
                return ref ? model_.addObject(ref.get(), "GameObject") : InspectorEdit::refused("it is gone");
            });
        ImGui::SameLine();
        if (ImGui::SmallButton("remove"))
            act("Remove", [this, ref] {
                return ref ? model_.removeObject(*ref.get()) : InspectorEdit::refused("it is gone");
            });
        ImGui::SameLine();
        ImGui::TextDisabled("(drag a name onto another to move it)");
    }

    void drawScene() {
        drawMode();
        // Read once, so the job does what the label promised: a click on "Pause" asks for paused,
        // whatever the state is when the job runs.
        bool paused = model_.paused();
        if (model_.editing()) ImGui::BeginDisabled();
        if (ImGui::Button(paused ? "Resume" : "Pause"))
            stage_.post([this, paused] { model_.setPaused(!paused); });
        ImGui::SameLine();
        if (ImGui::Button("Step frame")) stage_.post([this] { model_.stepFrame(); });
        ImGui::SameLine();
        if (ImGui::Button("Step fixed")) stage_.post([this] { model_.stepFixedStep(); });
        if (model_.editing()) ImGui::EndDisabled();
        // The slider works on a copy taken from the model at each drawing, so a refused value
        // springs back to the real one.
        float scale = model_.timeScale();
        if (ImGui::SliderFloat("time scale", &scale, 0, 4, "%.2f"))
            stage_.post([this, scale] {
                if (InspectorEdit e = model_.setTimeScale(scale); !e) say(e.why, true);
            });
        const Time& t = engine_.time();
        ImGui::TextDisabled("frame %llu  time %.2f s%s", static_cast<unsigned long long>(t.frameCount),
                            double(t.time), paused ? "  (held)" : "");

        // Filled from the scene's own file at first, and again whenever the box is found empty.
        if (savePath_.empty()) savePath_ = displayPath(model_.sceneFile());
        ImGui::SetNextItemWidth(-1);
        ImGui::InputText("##file", &savePath_);
        int unsaved = model_.unsavedEdits();
        bool save =
            ImGui::Button(unsaved ? ("Save (" + std::to_string(unsaved) + " edits)").c_str() : "Save");
        ImGui::SameLine();
        bool live = ImGui::Button("Save live state");
        ImGui::SameLine();
        if (ImGui::Button("Revert")) act("Revert", [this] { return model_.revert(); });
        if (save || live) {
            // The path is copied because the box may change before the job runs. Both save buttons
            // share the job, and live picks which state is written. Of several errors the first is
            // shown; notes are just counted here.
            std::string file = savePath_;
            stage_.post([this, file, live] {
                SceneWriteResult r = live ? model_.saveLiveState(file) : model_.save(file);
                if (!r.ok())
                    say(r.errors.front(), true);
                else
                    say("saved " + file +
                            (r.notes.empty() ? ""
                                             : " (" + std::to_string(r.notes.size()) + " notes in the log)"),
                        false);
            });
        }
        if (!status_.empty())
            ImGui::TextColored(statusBad_ ? levelColor(LogLevel::Error) : ImVec4(0.5f, 1, 0.5f, 1), "%s",
                               status_.c_str());

        ImGui::Separator();
        drawStructure();
        ImGui::SetNextItemWidth(-1);
        ImGui::InputTextWithHint("##search", "search by name", &search_);
        ImGui::BeginChild("tree");
        GameObject* selected = model_.selected();
        for (const HierarchyRow& row : model_.hierarchy(search_)) {
            // Objects may share a name, and ImGui tells widgets apart by label, so the object's
            // address makes each row's widgets distinct.
            ImGui::PushID(static_cast<void*>(row.object));
            // Indent(0) means ImGui's default spacing, so 1 is added to keep top-level rows from
            // being pushed in by it. Depth 2 gives 2 * 14 + 1 = 29 pixels, and the Unindent below
            // has to take back the same amount.
            ImGui::Indent(float(row.depth) * 14 + 1);
            // During a search the fold arrows are left out. A blank as wide as the arrow takes
            // their place, so names at one depth stay in line.
            if (row.hasChildren && search_.empty()) {
                if (ImGui::ArrowButton("##fold", row.expanded ? ImGuiDir_Down : ImGuiDir_Right))
                    model_.setExpanded(*row.object, !row.expanded);
                ImGui::SameLine();
            } else {
                ImGui::Dummy({ImGui::GetFrameHeight(), 0});
                ImGui::SameLine();
            }
            // Grays out rows the search did not match and objects that are inactive. The answer is
            // kept in a variable so that the color is popped exactly when it was pushed.
            bool dim = !row.match || !row.object->activeInHierarchy();
            if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            if (ImGui::Selectable(row.object->name().c_str(), row.object == selected))
                model_.select(row.object);
            if (dim) ImGui::PopStyleColor();
            // Drag and drop attaches to the last item drawn, so this has to come straight after
            // the name.
            dragAndDrop(*row.object);
            ImGui::Unindent(float(row.depth) * 14 + 1);
            ImGui::PopID();
        }
        // Dropped below the names: to the top level.
        ImGui::Dummy(ImGui::GetContentRegionAvail());
        // The blank item above fills the rest of the list and is the target here; a null parent
        // stands for the top level.
        dropOn(nullptr);
        ImGui::EndChild();
    }

    // A name dragged onto another gives it that parent.
    void dragAndDrop(GameObject& object) {
        if (ImGui::BeginDragDropSource()) {
            // The payload carries the id and not a pointer: ImGui copies its bytes and holds them
            // for the whole drag, during which the object may be destroyed.
            ObjectId id = object.id();
            ImGui::SetDragDropPayload("peelrun-object", &id, sizeof id);
            ImGui::TextUnformatted(object.name().c_str());
            ImGui::EndDragDropSource();
        }
        dropOn(&object);
    }

    void dropOn(GameObject* parent) {
        if (!ImGui::BeginDragDropTarget()) return;
        if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("peelrun-object")) {
            ObjectId id = *static_cast<const ObjectId*>(p->Data);
            Ref<GameObject> to(parent);
            // A null Ref could mean the top level or a parent that has since gone. This flag tells
            // them apart, so an object is not moved to the top level because its new parent
            // vanished.
            bool top = parent == nullptr;
            act("Move", [this, id, to, top] {
                // The id is resolved when the job runs; an object that has gone by then gives a
                // refusal.
                auto* go = dynamic_cast<GameObject*>(ObjectTable::resolve(id));
                if (!go || (!top && !to)) return InspectorEdit::refused("it is gone");
                return model_.moveObject(*go, top ? nullptr : to.get());
            });
        }
        ImGui::EndDragDropTarget();
    }

    void drawFrame() {
        ImGui::TextUnformatted("Draw");
        ImGui::SameLine();
        // The checkboxes write straight into the model's options, with no job, since they affect
        // just what is drawn.
        ImGui::Checkbox("colliders", &model_.drawing.colliders);
        ImGui::SameLine();
        ImGui::Checkbox("triggers", &model_.drawing.triggers);
        ImGui::Checkbox("contacts", &model_.drawing.contacts);
        ImGui::SameLine();
        ImGui::Checkbox("casts", &model_.drawing.casts);
        ImGui::Separator();
        const FrameTimeline& times = model_.frameTimes();
        FrameTimeline::Times mean = times.average();
        // The sum of the phases' means, which is the mean time of the measured phases together.
        // Phases of 4, 2 and 10 ms would show as 16 ms.
        float total = 0;
        for (float ms : mean)
            total += ms;
        ImGui::Text("frame %.2f ms (mean of %zu)", double(total), times.size());
        for (int p = 0; p < framePhaseCount; ++p) {
            auto phase = FramePhase(p);
            std::vector<float> values = times.phase(phase);
            char overlay[48];
            std::snprintf(overlay, sizeof overlay, "%s %.2f ms", framePhaseName(phase),
                          double(mean[size_t(p)]));
            ImGui::PushID(p);
            float width = ImGui::GetContentRegionAvail().x;
            // The scale starts at 0, and FLT_MAX lets ImGui take the top from the values. Each
            // graph is therefore scaled to its own peak: compare phases by the printed means, not
            // by height. The plots share one label, hence the pushed index.
            ImGui::PlotLines("##phase", values.data(), int(values.size()), 0, overlay, 0, FLT_MAX,
                             {width, 30});
            ImGui::PopID();
        }
    }

    void drawLog() {
        if (ImGui::SmallButton("Clear")) model_.log().clear();
        ImGui::BeginChild("lines");
        for (auto& line : model_.log().lines())
            ImGui::TextColored(levelColor(line.level), "%s", line.text.c_str());
        uint64_t count = model_.log().count();
        // Scrolls to the end just when the count has changed, so the user can scroll up and read
        // while the log is quiet.
        if (count != logSeen_) ImGui::SetScrollHereY(1.0f);
        logSeen_ = count;
        ImGui::EndChild();
    }

    void drawSelection() {
        GameObject* go = model_.selected();
        if (!go) {
            ImGui::TextDisabled("Select an object in the scene tree, or click it in the view");
            ImGui::TextDisabled("(right button; the left one while paused).");
            return;
        }
        std::vector<MemberGroup> groups = model_.groups();
        drawAddComponent(*go);
        for (size_t i = 0; i < groups.size(); ++i) {
            MemberGroup& g = groups[i];
            // A group whose object has gone is skipped. The index still counts it, so the ids of
            // the groups after it do not shift.
            Object* target = g.target.get();
            if (!target) continue;
            ImGui::PushID(int(i));
            if (ImGui::CollapsingHeader(g.title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                if (!g.note.empty()) ImGui::TextColored(levelColor(LogLevel::Warning), "%s", g.note.c_str());
                // A Transform gets neither a remove button nor an enabled box; nor does a group
                // that is not a component.
                if (g.component && !dynamic_cast<Transform*>(target)) {
                    Ref<Object> gone(target);
                    if (ImGui::SmallButton("remove component"))
                        act("Remove", [this, gone] {
                            auto* c = dynamic_cast<Component*>(gone.get());
                            return c ? model_.removeComponent(*c) : InspectorEdit::refused("it is gone");
                        });
                    bool enabled = g.enabled;
                    // The box flips a local copy, and the component changes when the job runs, if
                    // it still exists.
                    if (ImGui::Checkbox("enabled", &enabled)) {
                        Ref<Object> ref(target);
                        stage_.post([this, ref, enabled] {
                            if (auto* c = dynamic_cast<Component*>(ref.get())) model_.setEnabled(*c, enabled);
                        });
                    }
                }
                for (const FieldRow& row : g.rows)
                    drawRow(*target, row);
                if (!g.properties.empty() && ImGui::TreeNode("properties")) {
                    for (const FieldRow& row : g.properties)
                        drawRow(*target, row);
                    ImGui::TreePop();
                }
                for (size_t b = 0; b < g.buttons.size(); ++b) {
                    if (b) ImGui::SameLine();
                    if (ImGui::Button(g.buttons[b].c_str())) {
                        Ref<Object> ref(target);
                        std::string name = g.buttons[b];
                        stage_.post([this, ref, name] {
                            if (Object* o = ref.get())
                                if (InspectorEdit e = model_.press(*o, name); !e)
                                    say(name + ": " + e.why, true);
                        });
                    }
                }
            }
            ImGui::PopID();
        }
    }

    void drawAddComponent(GameObject& go) {
        if (addable_.empty()) addable_ = Inspector::addableComponentTypes();
        ImGui::SetNextItemWidth(-1);
        // EndCombo may be called only when BeginCombo returned true, hence the early return while
        // the list is closed.
        if (!ImGui::BeginCombo("##add", "Add component...")) return;
        for (const std::string& name : addable_)
            if (ImGui::Selectable(name.c_str())) {
                Ref<GameObject> ref(&go);
                act("Add " + name, [this, ref, name] {
                    return ref ? model_.addComponent(*ref.get(), name) : InspectorEdit::refused("it is gone");
                });
            }
        ImGui::EndCombo();
    }

    void drawRow(Object& target, const FieldRow& row) {
        // Fields in different places may carry the same label; the path keeps their widgets apart.
        // Nested rows come back here through drawValue, so the ids stack up with them.
        ImGui::PushID(row.path.c_str());
        if (!row.header.empty()) {
            ImGui::Separator();
            ImGui::TextDisabled("%s", row.header.c_str());
        }
        if (row.lockable) {
            bool locked = row.locked;
            // Drawn before the disabled block below, so a locked field can still be unlocked.
            if (ImGui::Checkbox("##lock", &locked)) {
                Ref<Object> ref(&target);
                std::string path = row.path;
                stage_.post([this, ref, path, locked] {
                    if (Object* o = ref.get()) model_.setLocked(*o, path, locked);
                });
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("lock: keeps the field from being edited");
            ImGui::SameLine();
        }
        bool disabled = row.readOnly || row.locked;
        if (disabled) ImGui::BeginDisabled();
        drawValue(target, row);
        if (disabled) {
            ImGui::EndDisabled();
            // ImGui does not report disabled items as hovered unless asked to, and the reason is
            // wanted exactly when the field is disabled.
            if (!row.readOnlyWhy.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("%s", row.readOnlyWhy.c_str());
        }
        ImGui::PopID();
    }

    // Picks a widget by the kind of value. Each one edits a local copy and posts the result
    // through edit(), so the field shows the model's own value again at the next drawing. The
    // as<>() results are dereferenced without a check because the kind has just been tested.
    void drawValue(Object& target, const FieldRow& row) {
        const char* label = row.label.c_str();
        const Value& v = row.value;
        if (!row.children.empty() || v.kind() == ValueKind::List || v.kind() == ValueKind::Record) {
            std::string title = row.label;
            // Lists show their length, as in "points (3)"; for a record as<>() gives null and the
            // label stands alone.
            if (auto* items = v.as<std::vector<Value>>()) title += " (" + std::to_string(items->size()) + ")";
            if (ImGui::TreeNode(title.c_str())) {
                for (const FieldRow& child : row.children)
                    drawRow(target, child);
                ImGui::TreePop();
            }
            return;
        }
        switch (v.kind()) {
        case ValueKind::Bool: {
            bool b = *v.as<bool>();
            if (ImGui::Checkbox(label, &b)) edit(target, row.path, Value(b));
            return;
        }
        case ValueKind::Int: {
            int i = *v.as<int>();
            // A range gives a slider between its ends; without one the value is dragged freely.
            bool changed = row.hasRange ? ImGui::SliderInt(label, &i, int(row.low), int(row.high))
                                        : ImGui::DragInt(label, &i);
            if (changed) edit(target, row.path, Value(i));
            return;
        }
        case ValueKind::Float: {
            float f = *v.as<float>();
            bool changed = row.hasRange ? ImGui::SliderFloat(label, &f, row.low, row.high)
                                        : ImGui::DragFloat(label, &f, 0.01f);
            if (changed) edit(target, row.path, Value(f));
            return;
        }
        case ValueKind::String: {
            std::string s = *v.as<std::string>();
            // Returns true on Enter and not at each keystroke, so half-typed text is not applied.
            if (ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))
                edit(target, row.path, Value(s));
            return;
        }
        case ValueKind::Vec2: {
            Vec2 x = *v.as<Vec2>();
            // A min-max pair is drawn as one range, with x as its low end and y as its high end.
            // The vector widgets here and below get the address of the first member and read the
            // others as the floats that follow it.
            bool changed = row.minMax ? ImGui::DragFloatRange2(label, &x.x, &x.y, 0.5f, row.low, row.high)
                                      : ImGui::DragFloat2(label, &x.x, 0.01f);
            if (changed) edit(target, row.path, Value(x));
            return;
        }
        case ValueKind::Vec3: {
            Vec3 x = *v.as<Vec3>() + Vec3(0.0f); // no "-0.000"
            if (ImGui::DragFloat3(label, &x.x, 0.01f)) edit(target, row.path, Value(x));
            return;
        }
        case ValueKind::Vec4: {
            Vec4 x = *v.as<Vec4>();
            if (ImGui::DragFloat4(label, &x.x, 0.01f)) edit(target, row.path, Value(x));
            return;
        }
        case ValueKind::Quat: {
            // Shown as Euler angles, which are easier to edit than a quaternion, and turned back
            // on a change. Different angles can describe the same rotation, so the numbers may
            // read differently after an edit.
            Vec3 e = math::eulerAngles(*v.as<Quat>());
            if (ImGui::DragFloat3(label, &e.x, 0.5f)) edit(target, row.path, Value(math::euler(e)));
            return;
        }
        case ValueKind::Color: {
            Color c = *v.as<Color>();
            if (ImGui::ColorEdit4(label, &c.r, ImGuiColorEditFlags_Float)) edit(target, row.path, Value(c));
            return;
        }
        case ValueKind::Enum: {
            // The field's declared type comes first, then the one the value carries. With neither,
            // the bare number is shown and the list is empty. A number with no matching enumerator
            // is also shown as it is.
            const TypeInfo* type = row.type.type ? row.type.type : v.as<EnumValue>()->type;
            int current = v.as<EnumValue>()->value;
            std::string shown = std::to_string(current);
            if (type)
                for (auto& [name, value] : type->enumerators)
                    if (value == current) shown = name;
            if (ImGui::BeginCombo(label, shown.c_str())) {
                if (type)
                    for (auto& [name, value] : type->enumerators)
                        if (ImGui::Selectable(name.c_str(), value == current))
                            edit(target, row.path, Value(name));
                ImGui::EndCombo();
            }
            return;
        }
        case ValueKind::Object: {
            Object* o = v.object();
            std::string link = objectLabel(o);
            ImGui::TextUnformatted(label);
            ImGui::SameLine();
            if (!o) {
                ImGui::TextDisabled("None");
                return;
            }
            // A reference is a link to its object.
            if (ImGui::SmallButton(link.c_str())) {
                // The selection is a game object, so a link to a component selects the object it
                // sits on. For other kinds of object the button does nothing.
                if (auto* c = dynamic_cast<Component*>(o))
                    model_.select(&c->gameObject());
                else if (auto* g = dynamic_cast<GameObject*>(o))
                    model_.select(g);
            }
            return;
        }
        case ValueKind::Asset: {
            auto& a = *v.as<std::shared_ptr<Asset>>();
            // Prefers the asset's path and falls back to its name when the path is empty.
            ImGui::Text("%s: %s", label, !a ? "None" : !a->path.empty() ? a->path.c_str() : a->name.c_str());
            return;
        }
        default:
            // Kinds without a widget are shown as text and cannot be edited here.
            ImGui::Text("%s: %s", label, v.toString().c_str());
            return;
        }
    }
};

} // namespace

// Has to be called on the thread where the window's GL context is current, since both are taken
// from SDL's current state. Returns null without a window, a context or a RenderStage to carry the
// overlay, so callers must be ready to go without a view. The view keeps references to engine and
// stage, which have to outlive it.
std::unique_ptr<InspectorView> makeImGuiInspectorView(Engine& engine, InspectorStage& stage) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!window || !context || !engine.find<RenderStage>()) return nullptr;
    return std::make_unique<ImGuiInspectorView>(engine, stage, window, context);
}

} // namespace peel
