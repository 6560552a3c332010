// Feeds arbitrary bytes to the scene checker and loader as the text of a scene
// file. Whatever the bytes, neither may crash, both must agree on whether the
// file is valid, and a refused file must leave the scene as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/reflect.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_file.h"

namespace peel::fuzz {

// The values are not contiguous, so a number such as 2 lies between enumerators without naming
// one.
enum class FuzzMode { Off = 0, On = 1, Auto = 7 };

// Used by FuzzProbe both as a single value and as a list element, and has a list of its own, so a
// file can nest lists inside structs inside lists.
struct FuzzStats {
    int hp = 3;
    Vec3 offset{0, 0, 0};
    std::vector<float> weights;
};

// Held through a shared_ptr, unlike FuzzStats, so the loader also has to deal with a struct behind
// a pointer.
struct FuzzShared {
    int level = 1;
};

class FuzzMesh : public Asset {};

// A component with fields of many kinds, so that fuzzed text can reach the loader's handling of
// scalars, vectors, enums, references, lists, structs, assets and events. Its operations are the
// targets that onFire and onValue can be wired to.
class FuzzProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Vec4 v4{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    FuzzMode mode = FuzzMode::Off;
    Ref<GameObject> other;
    Ref<FuzzProbe> partner;
    Ref<Transform> place;
    std::vector<Ref<GameObject>> targets;
    std::vector<int> numbers;
    std::vector<FuzzStats> statList;
    FuzzStats stats;
    std::shared_ptr<FuzzShared> shared;
    std::shared_ptr<FuzzMesh> mesh;
    Value anything;
    EventList<> onFire;
    EventList<int> onValue;

    // Both references may be unset in the file, so each is tested before use. The remainder keeps
    // what is taken from the partner between -6 and 6.
    void awake() override {
        // Touch what the file wired, the way real components do.
        if (partner) count += partner->count % 7;
        // At most four characters are added, and substr from 0 is valid for an empty name as well.
        if (other) label += other->name().substr(0, 4);
    }
    void Hit() { ++count; }
    // One call changes count by at most 999 either way, whatever number the file passes.
    void Add(int n) { count += n % 1000; }
    void Rename(std::string s) { label = s.substr(0, 32); }
    // Copies the referenced object unless it is this probe's own. Each copy uses up one of the
    // counts below 3: from 0, three calls make copies and a fourth does nothing. The count is
    // raised before instantiate, so a call that comes back in during the copy already sees it.
    void Spawn() {
        if (other && other.get() != &gameObject() && count < 3) {
            ++count;
            scene().instantiate(*other);
        }
    }
};

PEEL_REFLECT(FuzzMode, "FuzzMode") {
    type.enumerator("Off", FuzzMode::Off).enumerator("On", FuzzMode::On).enumerator("Auto", FuzzMode::Auto);
}
PEEL_REFLECT(FuzzStats, "FuzzStats") {
    type.field("hp", &FuzzStats::hp)
        .field("offset", &FuzzStats::offset)
        .field("weights", &FuzzStats::weights);
}
PEEL_REFLECT(FuzzShared, "FuzzShared") {
    type.field("level", &FuzzShared::level);
}
// Registered without fields: the type only needs a name that a file and the asset loader can refer
// to.
PEEL_REFLECT(FuzzMesh, "FuzzMesh") {}
// These strings are the keys and method names a scene file uses. A member left out here could not
// be reached from fuzzed text by its name.
PEEL_REFLECT(FuzzProbe, "FuzzProbe") {
    type.base<Component>()
        .field("flag", &FuzzProbe::flag)
        .field("count", &FuzzProbe::count)
        .field("speed", &FuzzProbe::speed)
        .field("label", &FuzzProbe::label)
        .field("v2", &FuzzProbe::v2)
        .field("v3", &FuzzProbe::v3)
        .field("v4", &FuzzProbe::v4)
        .field("turn", &FuzzProbe::turn)
        .field("tint", &FuzzProbe::tint)
        .field("mode", &FuzzProbe::mode)
        .field("other", &FuzzProbe::other)
        .field("partner", &FuzzProbe::partner)
        .field("place", &FuzzProbe::place)
        .field("targets", &FuzzProbe::targets)
        .field("numbers", &FuzzProbe::numbers)
        .field("statList", &FuzzProbe::statList)
        .field("stats", &FuzzProbe::stats)
        .field("shared", &FuzzProbe::shared)
        .field("mesh", &FuzzProbe::mesh)
        .field("anything", &FuzzProbe::anything)
        .field("onFire", &FuzzProbe::onFire)
        .field("onValue", &FuzzProbe::onValue)
        .operation("Hit", &FuzzProbe::Hit)
        .operation("Add", &FuzzProbe::Add)
        .operation("Rename", &FuzzProbe::Rename)
        .operation("Spawn", &FuzzProbe::Spawn);
}

namespace {
// Built on the first call and shared by every later input in the process, so each run has to clean
// up the scene after itself.
Engine& fuzzEngine() {
    static Engine* engine = [] {
        Log::setConsoleEnabled(false);
#ifdef PEELRUN_FUZZ_ASSETS
        setAssetsRoot(PEELRUN_FUZZ_ASSETS);
#endif
        // Registered under the reflected type's name. A path containing "missing" fails and any
        // other succeeds without touching the disk, so the file's own text can choose either
        // outcome.
        registerAssetLoader("FuzzMesh",
                            [](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
                                if (path.find("missing") != std::string::npos) {
                                    error = "no such mesh";
                                    return nullptr;
                                }
                                return std::make_shared<FuzzMesh>();
                            });
        // Never deleted, so the engine lives until the process ends and is not torn down among
        // other statics at exit.
        auto* e = new Engine();
        e->setHeadless(true);
        return e;
    }();
    return *engine;
}
} // namespace

} // namespace peel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    Engine& engine = fuzz::fuzzEngine();
    Scene& scene = engine.scene();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> checked = checkSceneText(text, "fuzz.json", nullptr, CheckDepth::Loader);
    // The full check builds what it can of the file, asleep: it must come back too.
    (void)checkSceneText(text, "fuzz.json");
    size_t before = scene.objectCount();
    SceneLoadResult loaded = loadSceneText(scene, text, "fuzz.json");
    if (checked != loaded.errors) std::abort();                      // the checker and the loader disagree
    if (!loaded.ok() && scene.objectCount() != before) std::abort(); // a refused file made objects
    // Every message is "FILE: /pointer: what", FILE being the scene or a
    // file it names (a template path may name anything, a folder included).
    for (const std::string& e : loaded.errors) {
        size_t pointer = e.find(": /");
        if (pointer == 0 || pointer == std::string::npos || e.find(": ", pointer + 2) == std::string::npos)
            std::abort();
    }

    static const bool verbose = std::getenv("PEELRUN_FUZZ_VERBOSE") != nullptr;
    if (verbose) {
        std::fprintf(stderr, "%s: %zu objects, %zu errors\n", loaded.ok() ? "loaded" : "refused",
                     loaded.roots.size(), loaded.errors.size());
        for (auto& e : loaded.errors)
            std::fprintf(stderr, "  %s\n", e.c_str());
    }
    if (loaded.ok()) {
        // Run what the file wired: listeners, then a frame.
        for (GameObject* root : loaded.roots)
            for (fuzz::FuzzProbe* p : root->getComponentsInChildren<fuzz::FuzzProbe>(true)) {
                p->onFire.invoke();
                p->onValue.invoke(3);
            }
        engine.step(1.0f / 60.0f);
    }
    scene.destroyNonPersistent();
    return 0;
}
