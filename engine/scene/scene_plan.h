#pragma once
// Private to engine/scene. The plan of a scene or template file: every
// object, component, member value and reference the file describes, read and
// checked by the parser (scene_parser.h) before any object exists, then made
// into live objects by the builder (scene_builder.h). A template instance is
// planned as a fresh copy of its template's objects, with its own ids.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/reflect/value.h"
#include "engine/scene/json_reader.h"

namespace peel {

class Component;
class GameObject;
struct FieldInfo;
struct PropertyInfo;
struct ObjectPlan;
struct ValuePlan;
struct FieldValuePlan;

// The ids of one file, or of one template instance's template.
struct IdScope {
    std::map<std::string, std::pair<ObjectPlan*, int>, std::less<>> ids; // component index, -1: the object
};

struct RefPlan {
    IdScope* scope = nullptr;
    std::string id;
    std::string holderPath; // a template kept under the holder, by path
    ValueType expected;
    std::string file, ptr;
    // Resolved target.
    ObjectPlan* object = nullptr;
    int component = -1;
    bool transform = false;
    bool resolved = false;
};

// One listener of an event list.
struct CallPlan {
    RefPlan target;
    std::string method;
    const Json* argument = nullptr; // read once the target is known
    std::string file, ptr;
    IdScope* scope = nullptr;
    int depth = 0;
    std::shared_ptr<ValuePlan> argumentValue;
};

struct ValuePlan {
    enum class Kind { Plain, Ref, List, Record, Shared, Events } kind = Kind::Plain;
    Value plain;
    std::shared_ptr<RefPlan> ref;
    std::vector<ValuePlan> items;
    const TypeInfo* type = nullptr;
    std::vector<FieldValuePlan> fields;
    std::vector<CallPlan> calls;
};

struct FieldValuePlan {
    const FieldInfo* field = nullptr;
    ValuePlan value;
};

// A field or a property of a component, with the value the file gives it.
struct MemberPlan {
    std::string name;
    const FieldInfo* field = nullptr;
    const PropertyInfo* property = nullptr;
    ValuePlan value;
    std::string file, ptr;
};

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<MemberPlan> members;
    std::string file, ptr; // where the file describes it
    Component* built = nullptr;
    ObjectId builtId; // what was made, for writing it down after it may have changed
    // Kept for writing the scene back.
    std::string ownId;
    Json comments = Json::object(), fieldComments = Json::object();
};

struct ObjectPlan {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::string scaleFile, scalePtr; // where the scale was set, when it was
    std::vector<std::unique_ptr<ComponentPlan>> components;
    std::vector<std::unique_ptr<ObjectPlan>> children;
    GameObject* built = nullptr;
    ObjectId builtId, builtTransformId; // what was made, for writing it down after it may have changed
    // Kept for writing the scene back: the id the file gave, and for a
    // template instance its template, the template's ids and how many of the
    // children the template made (the instance's own come after them).
    std::string ownId;
    std::string templatePath;
    IdScope* inner = nullptr;
    size_t templateChildren = 0;
    Json comments = Json::object();
    std::string ptr; // where the file describes it (the instance, for a template instance)
};

// Everything one file (or one template instance) describes.
struct ScenePlan {
    std::vector<std::unique_ptr<ObjectPlan>> roots;  // the file's top-level objects, in file order
    std::vector<std::unique_ptr<ObjectPlan>> holder; // templates named by fields
    std::map<std::string, ObjectPlan*> holderByPath;
    IdScope* fileScope = nullptr;
    Json documentComments = Json::object();
    std::deque<std::unique_ptr<IdScope>> scopes; // every scope the plan's ids live in

    IdScope* newScope() {
        scopes.push_back(std::make_unique<IdScope>());
        return scopes.back().get();
    }
};

} // namespace peel
