// The ways into scene and template files: telling what a file is, checking
// it, loading it into a scene and instancing a template. Each is the parser
// (scene_parser.h) reading the file into a plan and, when nothing failed, the
// builder (scene_builder.h) making that plan.
#include "engine/scene/scene_file.h"

#include <exception>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/built_check.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_parser.h"

namespace peel {

namespace fs = std::filesystem;

namespace {
// Plans one instance of a template; false (with the errors) when it is broken.
bool planTemplate(SceneParser& parser, const std::string& assetPath, std::vector<std::string>* errors) {
    // An exception becomes an entry in the parser's errors, so the failed() test below covers a
    // template with problems and a reader that threw alike.
    try {
        parser.parseTemplateInstance(assetPath);
    } catch (const std::exception& e) {
        parser.error(assetPath, "", std::string("cannot be read: ") + e.what());
    }
    // The caller's list is assigned only on failure. When planning succeeds it keeps its old
    // content until the caller stores the builder's errors in it.
    if (parser.failed() && errors) *errors = parser.errors;
    return !parser.failed();
}
} // namespace

// Looks only at which key is present, in a fixed order, and never at what the key holds.
// {"objects": 5} is therefore a Scene here, and a document with both "objects" and "object" is one
// too, though parseDocument refuses both.
SceneFileKind classifySceneJson(std::string_view text) {
    Json doc;
    std::vector<JsonProblem> problems;
    if (!parseStrictJson(text, doc, problems) || !doc.is_object()) return SceneFileKind::Invalid;
    if (doc.contains("objects")) return SceneFileKind::Scene;
    if (doc.contains("object")) return SceneFileKind::Template;
    if (doc.contains("scenes")) return SceneFileKind::SceneList;
    return SceneFileKind::Other;
}

SceneFileKind classifySceneFile(const fs::path& file) {
    std::string why;
    auto text = readRegularFile(file, why);
    // The reason in `why` is dropped: a file that cannot be read and one that is not JSON give the
    // same answer.
    if (!text) return SceneFileKind::Invalid;
    return classifySceneJson(*text);
}

std::vector<std::string> checkSceneText(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>* warnings, CheckDepth depth) {
    SceneParser parser;
    parser.checking = depth == CheckDepth::Full;
    parser.readDocument(text, fileName, "checked");
    std::vector<std::string> errors = parser.errors;
    std::vector<std::string> found = parser.warnings;
    // What the names resolve to is seen on the scene as built; a file with
    // errors is built without what was refused, so that a name that would
    // not resolve is said in the same run as the rest.
    if (depth == CheckDepth::Full) checkBuiltScene(parser.plan(), fileName, errors, found);
    if (warnings) *warnings = found;
    return errors;
}

std::vector<std::string> checkSceneFile(const fs::path& file, std::vector<std::string>* warnings,
                                        CheckDepth depth) {
    std::string why;
    std::string name = displayPath(file);
    auto text = readRegularFile(file, why);
    if (!text) return {fileProblem(name, "", why)};
    return checkSceneText(*text, name, warnings, depth);
}

SceneLoadResult loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                              const SceneLoadOptions& options) {
    SceneParser parser;
    parser.readDocument(text, fileName, "read");
    return buildSceneDocument(scene, parser, text, fileName, options);
}

SceneLoadResult loadSceneText(Scene& scene, std::string_view text, const std::string& fileName) {
    return loadSceneText(scene, text, fileName, SceneLoadOptions{});
}

SceneLoadResult loadSceneFile(Scene& scene, const fs::path& file, const SceneLoadOptions& options) {
    std::string why;
    std::string name = displayPath(file);
    auto text = readRegularFile(file, why);
    if (!text) return SceneLoadResult{{fileProblem(name, "", why)}, {}, {}, nullptr};
    SceneLoadResult result = loadSceneText(scene, *text, name, options);
    // Only this function knows the real path, since the text loader gets just a display name. For
    // a failed load there is no origin to complete.
    if (result.origin) result.origin->file = file;
    return result;
}

SceneLoadResult loadSceneFile(Scene& scene, const fs::path& file) {
    return loadSceneFile(scene, file, SceneLoadOptions{});
}

// When `errors` is given it is overwritten rather than appended to: with the parser's errors if
// planning fails, otherwise with the builder's, which leaves it empty after a success.
GameObject* instantiateTemplate(Scene& scene, const std::string& assetPath, Transform* parent,
                                std::vector<std::string>* errors) {
    SceneParser parser;
    if (!planTemplate(parser, assetPath, errors)) return nullptr;
    SceneBuilder builder(scene, parser.plan(), assetPath);
    SceneLoadResult r = builder.build(parent);
    if (errors) *errors = r.errors;
    return r.roots.empty() ? nullptr : r.roots.front();
}

// `asleep` is declared before everything that makes objects and both ways out after the build call
// destroyAll first. The scope thus ends when the instance is already gone, and none of its objects
// gets to wake.
bool lookAtTemplate(Scene& scene, const std::string& assetPath,
                    const std::function<void(const SceneOrigin&)>& look, std::vector<std::string>* errors) {
    SceneParser parser;
    if (!planTemplate(parser, assetPath, errors)) return false;
    // The outer scope keeps everything asleep until it is gone again.
    Scene::ConstructionScope asleep(scene);
    SceneBuilder builder(scene, parser.plan(), assetPath);
    SceneOrigin origin;
    SceneLoadResult r = builder.build(nullptr, nullptr, &origin);
    if (errors) *errors = r.errors;
    if (!r.ok()) return false;
    // Goes by id and resolves each one at the time of destruction, so an id that no longer leads
    // to a GameObject is skipped. The holder is a separate root with the templates that fields
    // name, and has to be removed as well as the instance.
    auto destroyAll = [&] {
        for (ObjectId id : {origin.roots.empty() ? ObjectId{} : origin.roots.front(), origin.holder})
            if (auto* go = dynamic_cast<GameObject*>(ObjectTable::resolve(id))) scene.destroyImmediate(*go);
    };
    // `look` is the caller's code and may throw. The instance is destroyed before the exception
    // travels on, because leaving the scope with it alive would let it wake.
    try {
        look(origin);
    } catch (...) {
        destroyAll();
        throw;
    }
    destroyAll();
    return true;
}

} // namespace peel
