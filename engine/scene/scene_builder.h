#pragma once
// Private to engine/scene. Makes the live objects of a plan that has no
// errors (scene_parser.h): every object, component and member value is put
// in place inside one construction scope, references become handles to what
// was made, and templates named by fields are kept under the inactive holder.
// A setter that refuses its value fails the whole file: what was made is
// destroyed again before anything wakes.
#include <string>
#include <vector>

#include "engine/reflect/value.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_plan.h"

namespace peel {

class SceneBuilder {
public:
    // `fileName` names the file in messages.
    SceneBuilder(Scene& scene, ScenePlan& plan, std::string fileName);

    // Makes the plan's roots under `parent` (at the top with none). With
    // `origin`, what the file made is remembered there (before anything wakes).
    SceneLoadResult build(Transform* parent, const SceneLoadOptions* options = nullptr,
                          SceneOrigin* origin = nullptr);

private:
    Scene& scene_;
    ScenePlan& plan_;
    std::string fileName_;
    std::vector<std::string> errors_;

    void buildObject(ObjectPlan& p, Transform* parent);
    void setMembers(ObjectPlan& p);
    ObjectId refId(const RefPlan& r);
    Value toValue(const ValuePlan& v, const Value* current);

    // What the file made, for writing it back
    void record(SceneOrigin& o);
    void recordNode(SceneOrigin& o, ObjectPlan& p);
    int recordInstance(SceneOrigin& o, ObjectPlan& p);
};

} // namespace peel
