#pragma once
// Private to engine/scene. Makes the live objects of a plan that has no
// errors (scene_parser.h): every object, component and member value is put
// in place inside one construction scope, references become handles to what
// was made, and templates named by fields are kept under the inactive holder.
// A setter that refuses its value fails the whole file: what was made is
// destroyed again before anything wakes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/value.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_plan.h"

namespace peel {

class SceneParser;

class SceneBuilder {
public:
    // `fileName` names the file in messages.
    SceneBuilder(Scene& scene, ScenePlan& plan, std::string fileName);

    // Makes the plan's roots under `parent` (at the top with none). With
    // `origin`, what the file made is remembered there (before anything wakes).
    SceneLoadResult build(Transform* parent, const SceneLoadOptions* options = nullptr,
                          SceneOrigin* origin = nullptr);
    // The same record of what a build without errors made, at any time
    // after it (on any thread, while the plan lives): it reads only the plan
    // and the ids of what was made, never the objects, which may have
    // changed or gone since.
    void record(SceneOrigin& o);

private:
    Scene& scene_;
    ScenePlan& plan_;
    std::string fileName_;
    std::vector<std::string> errors_;
    ObjectId holderId_;

    void buildObject(ObjectPlan& p, Transform* parent);
    void setMembers(ObjectPlan& p);
    ObjectId refId(const RefPlan& r);
    Value toValue(const ValuePlan& v, const Value* current);

    // What the file made, for writing it back
    void recordNode(SceneOrigin& o, ObjectPlan& p);
    int recordInstance(SceneOrigin& o, ObjectPlan& p);
};

// Loads a scene document the parser has read: its errors when it failed,
// else what the builder made of its plan, with `text` kept for writing the
// scene back.
SceneLoadResult buildSceneDocument(Scene& scene, SceneParser& parser, std::string_view text,
                                   const std::string& fileName, const SceneLoadOptions& options);

} // namespace peel
