#pragma once
// Scene and template files: JSON descriptions of object trees (see
// docs/scene-format.md). Every problem is reported as
// "FILE: /json/pointer: what was expected"; a file with any problem makes nothing.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

class GameObject;
class Scene;
class Transform;
struct SceneOrigin;

// What a JSON document is, told by its top-level keys.
enum class SceneFileKind {
    Scene,     // {"objects": [...]}
    Template,  // {"object": {...}}
    SceneList, // {"scenes": [...]}
    Other,     // any other JSON (materials, sound recipes, clips...)
    Invalid,   // not JSON, or not a JSON object
};
SceneFileKind classifySceneJson(std::string_view text);
SceneFileKind classifySceneFile(const std::filesystem::path& file);

// How far a check goes. Loader: what loading the file would refuse (types,
// members, values, references, templates, assets), with no object made.
// Full, `peelrun check`: that, and beyond it numbers outside the limits the
// inspector gives them and names that resolve to nothing on the scene as it
// would be built (made asleep in an engine of its own, so no running Engine
// is needed or touched).
enum class CheckDepth { Loader, Full };

// Checks a scene or template file. Values that are legitimate but probably
// unintended (a mirrored collider, a field left where it does nothing) go to
// `warnings`, in the same form; they do not make the file fail.
std::vector<std::string> checkSceneFile(const std::filesystem::path& file,
                                        std::vector<std::string>* warnings = nullptr,
                                        CheckDepth depth = CheckDepth::Full);
// The same for text in memory; `fileName` names it in the messages.
std::vector<std::string> checkSceneText(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>* warnings = nullptr,
                                        CheckDepth depth = CheckDepth::Full);

struct SceneLoadResult {
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;    // the file's top-level objects, in file order
    std::vector<std::string> warnings; // as checkSceneFile gives them
    // What the file made, for writing the scene back (engine/scene/scene_writer.h).
    std::shared_ptr<SceneOrigin> origin;
    bool ok() const { return errors.empty(); }
};

// Makes the file's objects in `scene`. The creation and enable hooks of the new
// objects run after every object, component and field of the file is in place.
// With any error nothing is made (and nothing in the scene is touched).
SceneLoadResult loadSceneFile(Scene& scene, const std::filesystem::path& file);
SceneLoadResult loadSceneText(Scene& scene, std::string_view text, const std::string& fileName);

struct SceneLoadOptions {
    // Called once every object of the file is made and filled in, before any
    // of them wakes, with the new root objects (the template holder included).
    // Not called when the file fails. The scene manager clears the old scene here.
    std::function<void(const std::vector<GameObject*>& made)> beforeWake;
};
SceneLoadResult loadSceneFile(Scene& scene, const std::filesystem::path& file,
                              const SceneLoadOptions& options);
SceneLoadResult loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                              const SceneLoadOptions& options);

// Makes one instance of the template at `assetPath` (relative to assets/),
// as a root or under `parent`. Null (with the errors) when the template is broken.
GameObject* instantiateTemplate(Scene& scene, const std::string& assetPath, Transform* parent = nullptr,
                                std::vector<std::string>* errors = nullptr);

// Makes one instance of the template, shows it (with what made it) to `look`
// and destroys it again before any of it wakes: the template as its file makes
// it, to compare a live instance with. False (with the errors) when it is broken.
bool lookAtTemplate(Scene& scene, const std::string& assetPath,
                    const std::function<void(const SceneOrigin&)>& look,
                    std::vector<std::string>* errors = nullptr);

// The name of the inactive root under which templates named by fields
// ({"template": path}) are kept, ready to be cloned.
inline constexpr const char* templateHolderName = "[templates]";

} // namespace peel
