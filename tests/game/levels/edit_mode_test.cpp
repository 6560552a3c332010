// Every shipped scene opened in edit mode and edited through the inspector's
// model as an author would: a save writes only the author's edits into the
// file, so one field changed is one value changed in the text, and objects
// and components added and removed are the only other changes. The game
// itself never runs a frame.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/inspector/inspector.h"
#include "engine/scene/scene_origin.h"
#include "game/scraper/scraper_movement.h"
#include "level_run.h"

namespace peel::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::vector<std::string> shippedScenes() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(fs::path(PEELRUN_SOURCE_ASSETS) / "scenes"))
        if (e.path().extension() == ".json") out.push_back("scenes/" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The part of each text that differs, once the common start and end are cut off.
std::pair<std::string, std::string> changedParts(const std::string& a, const std::string& b) {
    size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
    size_t s = 0;
    while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s])
        ++s;
    return {a.substr(p, a.size() - p - s), b.substr(p, b.size() - p - s)};
}

// A scene opened in edit mode, with the text of its file.
struct Opened {
    explicit Opened(const std::string& scene) : run(fs::path(scene).stem().string(), options(scene)) {
        inspector.beginEditing();
        if (auto* scenes = run.engine().find<SceneManager>()) origin = scenes->authorSceneOrigin();
        if (origin) before = readText(origin->file);
    }
    static LevelRun::Options options(const std::string& scene) {
        LevelRun::Options o;
        o.scene = scene;
        return o;
    }
    LevelRun run;
    Inspector inspector{run.engine()};
    std::shared_ptr<SceneOrigin> origin;
    std::string before;
    // Edit mode holds every frame: the game's clock and fixed steps never move.
    void expectNoGameFrame() {
        run.step(3);
        EXPECT_EQ(run.engine().time().frameCount, 0u);
        EXPECT_EQ(run.engine().time().fixedTime, 0.0);
    }
};

// A number the file sets on a component, editable as a float: (component, field name).
std::optional<std::pair<Component*, std::string>> numberTheFileSets(Inspector& inspector,
                                                                    const SceneOrigin& o) {
    json doc = json::parse(o.text);
    for (auto& [id, node] : o.components) {
        auto* c = dynamic_cast<Component*>(ObjectTable::resolve(id));
        if (!c || node.pointer.empty()) continue;
        json::json_pointer at(node.pointer + "/fields");
        if (!doc.contains(at)) continue;
        for (auto& [key, value] : doc[at].items()) {
            if (!value.is_number_float()) continue;
            for (auto& row : inspector.group(*c).rows)
                if (row.path == key && !row.readOnly && !row.locked && !row.hasRange &&
                    row.type.kind == ValueKind::Float)
                    return std::make_pair(c, key);
        }
    }
    return std::nullopt;
}

// Opens each shipped scene in edit mode for `edit`; how many it edited (it
// says false for a scene that has nothing of what it looks for).
int editEveryShippedScene(const std::function<bool(Opened&)>& edit) {
    int edited = 0;
    for (const std::string& scene : shippedScenes()) {
        SCOPED_TRACE(scene);
        Opened open(scene);
        EXPECT_NE(open.origin, nullptr);
        if (open.origin && edit(open)) ++edited;
    }
    return edited;
}

TEST(EditMode, OneFieldChangedInEveryShippedSceneIsOneValueChangedInItsFile) {
    int edited = editEveryShippedScene([](Opened& open) {
        auto& origin = open.origin;
        const std::string& before = open.before;
        EXPECT_EQ(origin->text, before);

        auto pick = numberTheFileSets(open.inspector, *origin);
        if (!pick) return false; // a scene whose file sets no float
        auto [component, field] = *pick;
        const float now = *component->type()->findField(field)->get(component).as<float>();
        const float next = now + 1.25f;
        if (InspectorEdit e = open.inspector.set(*component, field, Value(next)); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        open.expectNoGameFrame();

        const fs::path saved = open.run.folder() / "saved.json";
        SceneWriteResult w = open.inspector.save(saved);
        if (!w.ok()) {
            ADD_FAILURE() << w.errors.front();
            return false;
        }
        const std::string after = readText(saved);
        EXPECT_EQ(after, w.text);
        auto [was, is] = changedParts(before, after);
        EXPECT_EQ(was.find('\n'), std::string::npos) << was;
        EXPECT_EQ(is.find('\n'), std::string::npos) << is;
        json diff = json::diff(json::parse(before), json::parse(after));
        if (diff.size() != 1) {
            ADD_FAILURE() << diff.dump();
            return false;
        }
        EXPECT_EQ(diff[0]["op"], "replace");
        EXPECT_EQ(diff[0]["path"], origin->components.at(component->id()).pointer + "/fields/" + field);
        EXPECT_FLOAT_EQ(diff[0]["value"].get<float>(), next);
        return true;
    });
    EXPECT_GT(edited, 20);
}

// Every id a reference of the document names ("coin1/sparkle" names "coin1" too).
void namedByRefs(const json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "ref" && value.is_string()) {
                std::string id = value.get<std::string>();
                out.insert(id.substr(0, id.find('/')));
            }
            namedByRefs(value, out);
        }
    } else if (j.is_array()) {
        for (auto& v : j)
            namedByRefs(v, out);
    }
}

bool namesAny(const json& j, const std::set<std::string>& named) {
    if (j.is_object()) {
        if (auto it = j.find("id"); it != j.end() && it->is_string() && named.count(it->get<std::string>()))
            return true;
        for (auto& [key, value] : j.items())
            if (namesAny(value, named)) return true;
    } else if (j.is_array()) {
        for (auto& v : j)
            if (namesAny(v, named)) return true;
    }
    return false;
}

// A root object no reference names (nor anything below it).
GameObject* unreferencedRoot(const SceneOrigin& o, const std::set<std::string>& named, size_t& index) {
    json doc = json::parse(o.text);
    for (size_t i = o.roots.size(); i-- > 0;) {
        const json& item = doc["objects"][i];
        if (item.contains("template") || namesAny(item, named)) continue;
        index = i;
        return dynamic_cast<GameObject*>(ObjectTable::resolve(o.roots[i]));
    }
    return nullptr;
}

TEST(EditMode, ObjectsAndComponentsAddedAndRemovedAreTheOnlyChanges) {
    int edited = editEveryShippedScene([](Opened& open) {
        auto& origin = open.origin;
        json expected = json::parse(open.before);

        std::set<std::string> named;
        namedByRefs(expected, named);
        size_t gone = 0;
        GameObject* doomed = unreferencedRoot(*origin, named, gone);
        if (!doomed) return false;
        // The component goes on the first plain object that stays, and one of
        // its own components is taken out.
        GameObject* host = nullptr;
        size_t hostIndex = 0;
        for (size_t i = 0; i < origin->roots.size() && !host; ++i) {
            auto* go = dynamic_cast<GameObject*>(ObjectTable::resolve(origin->roots[i]));
            const auto& node = origin->nodes.at(origin->roots[i]);
            const json& item = expected["objects"][i];
            bool referenced = item.contains("id") && named.count(item["id"].get<std::string>());
            if (go && go != doomed && node.instance < 0 && !node.components.empty() && !referenced) {
                host = go;
                hostIndex = i;
            }
        }
        if (!host) return false;
        const auto& hostNode = origin->nodes.at(host->id());
        // A component no reference names: the host's last one without an id.
        Component* dropped = nullptr;
        size_t droppedIndex = 0;
        for (size_t k = hostNode.components.size(); k-- > 0 && !dropped;) {
            json& c = expected["objects"][hostIndex]["components"][k];
            if (!c.contains("id")) {
                dropped = dynamic_cast<Component*>(ObjectTable::resolve(hostNode.components[k]));
                droppedIndex = k;
            }
        }
        if (!dropped) return false;

        if (InspectorEdit e = open.inspector.addObject(nullptr, "Added by the author"); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        if (InspectorEdit e = open.inspector.addComponent(*host, "Light"); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        if (InspectorEdit e = open.inspector.removeComponent(*dropped); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        if (InspectorEdit e = open.inspector.removeObject(*doomed); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        open.expectNoGameFrame();

        SceneWriteResult w = open.inspector.save(open.run.folder() / "saved.json");
        if (!w.ok()) {
            ADD_FAILURE() << w.errors.front();
            return false;
        }
        json& components = expected["objects"][hostIndex]["components"];
        components.erase(droppedIndex);
        components.push_back(json{{"type", "Light"}});
        expected["objects"].push_back(json{{"name", "Added by the author"}});
        expected["objects"].erase(gone);
        EXPECT_EQ(json::parse(w.text), expected) << w.text;
        return true;
    });
    EXPECT_GT(edited, 10);
}

TEST(EditMode, AnObjectMovedUnderAnotherIsTheOnlyChange) {
    int edited = editEveryShippedScene([](Opened& open) {
        auto& origin = open.origin;
        json expected = json::parse(open.before);
        // The last top-level object goes under the first plain one, after its children.
        if (origin->roots.size() < 2) return false;
        size_t from = origin->roots.size() - 1;
        auto* moved = dynamic_cast<GameObject*>(ObjectTable::resolve(origin->roots[from]));
        GameObject* parent = nullptr;
        size_t to = 0;
        for (size_t i = 0; i < from && !parent; ++i)
            if (origin->nodes.at(origin->roots[i]).instance < 0) {
                parent = dynamic_cast<GameObject*>(ObjectTable::resolve(origin->roots[i]));
                to = i;
            }
        if (!moved || !parent) return false;
        if (InspectorEdit e = open.inspector.moveObject(*moved, parent); !e) {
            ADD_FAILURE() << e.why;
            return false;
        }
        SceneWriteResult w = open.inspector.save(open.run.folder() / "moved.json");
        if (!w.ok()) {
            ADD_FAILURE() << w.errors.front();
            return false;
        }
        json& children = expected["objects"][to]["children"];
        if (children.is_null()) children = json::array();
        children.push_back(expected["objects"][from]);
        expected["objects"].erase(from);
        EXPECT_EQ(json::parse(w.text), expected);
        return true;
    });
    EXPECT_GT(edited, 20);
}

// The save of the issue that brought these in: held mid-run, one value tuned;
// the file takes that value and none of what the run did.
TEST(EditMode, WhilePlayingTheSaveIsStillOnlyTheAuthorsEdit) {
    LevelRun::Options o;
    o.scene = "scenes/level1.json";
    o.autoplay = true;
    LevelRun run("play-save", o);
    ASSERT_TRUE(run.status().sceneOk);
    run.step(240);
    Inspector inspector(run.engine());
    inspector.setPaused(true);
    GameObject* scraper = inspector.findByPath("Rig/Scraper");
    ASSERT_NE(scraper, nullptr);
    auto* movement = scraper->getComponent<ScraperMovement>();
    ASSERT_TRUE(inspector.set(*movement, "velocity", Value(Vec3(0, 0, 3.5f))).ok);

    const std::string before = readText(fs::path(PEELRUN_SOURCE_ASSETS) / "scenes" / "level1.json");
    SceneWriteResult mine = inspector.save(run.folder() / "mine.json");
    ASSERT_TRUE(mine.ok()) << mine.errors.front();
    json diff = json::diff(json::parse(before), json::parse(mine.text));
    ASSERT_EQ(diff.size(), 1u) << diff.dump();
    EXPECT_EQ(diff[0]["op"], "add");
    EXPECT_EQ(diff[0]["value"], json::parse(R"({"fields": {"velocity": [0, 0, 3.5]}})"));
    auto [was, is] = changedParts(before, mine.text);
    EXPECT_EQ(is.find('\n'), std::string::npos) << is;

    SceneWriteResult live = inspector.saveLiveState(run.folder() / "live.json");
    ASSERT_TRUE(live.ok()) << live.errors.front();
    EXPECT_GT(json::diff(json::parse(before), json::parse(live.text)).size(), 1u)
        << "the live state holds what the run moved";
}

} // namespace
} // namespace peel::test
