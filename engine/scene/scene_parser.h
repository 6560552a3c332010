#pragma once
// Private to engine/scene. Reads a scene or template file into its plan
// (scene_plan.h): types, members, values, references and templates are all
// checked here, before any object exists, so a file can be checked without an
// Engine. Every problem is one line "FILE: /json/pointer: what was expected";
// the same line is reported once.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_plan.h"

namespace peel {

class SceneParser {
public:
    std::vector<std::string> errors;
    std::vector<std::string> warnings; // legitimate but probably unintended, "FILE: /pointer: what"
    // For `peelrun check`: numbers are held to the inspector's limits as well
    // (a Range, a MinMaxField), as an edit in the inspector would be.
    bool checking = false;
    // The template files read, once each, in the order they were first used.
    std::vector<std::filesystem::path> templateFiles;

    void error(const std::string& file, const std::string& ptr, const std::string& what);
    bool failed() const { return !errors.empty(); }

    // Parses the text of a scene or template file into the plan's roots.
    void parseDocument(std::string_view text, const std::string& file);
    // The same, with a failure of the reader itself (out of memory) as one
    // more problem: "FILE: /: cannot be `doing`: why".
    void readDocument(std::string_view text, const std::string& file, const char* doing);
    // One instance of a template under assets/.
    void parseTemplateInstance(const std::string& assetPath);

    // What was read; build it only when nothing failed.
    ScenePlan& plan() { return plan_; }

private:
    // A template file, read once however often it is used.
    struct TemplateDoc {
        Json doc;
        std::string display;
        bool ok = false;
        bool missing = false;
        bool bodyFailed = false; // its description had errors when it was expanded
    };

    ScenePlan plan_;
    std::set<std::string> seen_;
    std::map<std::string, std::unique_ptr<TemplateDoc>> templates_;
    std::vector<std::string> stack_; // templates being expanded, outermost first
    size_t objectCount_ = 0;
    std::set<std::string> holderFailed_;
    std::map<std::string, std::pair<std::string, int>> mirrored_; // file: first place, count

    bool parseJson(std::string_view text, const std::string& file, Json& out);

    // Templates
    TemplateDoc* templateDoc(const std::string& path, const std::string& file, const std::string& ptr);
    // A fresh copy of the template's description with its own ids.
    std::unique_ptr<ObjectPlan> expandTemplate(const std::string& path, const std::string& file,
                                               const std::string& ptr, int depth, IdScope*& innerOut);

    // Objects
    std::unique_ptr<ObjectPlan> parseNode(const Json& j, const std::string& file, const std::string& ptr,
                                          IdScope* scope, int depth);
    // The id registered ("" for none or a refused one).
    std::string registerId(IdScope* scope, const Json& j, const std::string& file, const std::string& ptr,
                           ObjectPlan* plan, int component);
    // Reports every key of `j` that is neither a comment nor one of `keys`:
    // unknown key "x" (OWNER has a, b, c`more`). False when there was one.
    bool onlyKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& owner,
                  const std::string& file, const std::string& ptr, const char* more = "");
    // name, tag, layer, active, position, rotation, scale.
    void applyObjectKeys(ObjectPlan& plan, const Json& j, const std::string& file, const std::string& ptr);
    std::unique_ptr<ObjectPlan> parseObject(const Json& j, const std::string& file, const std::string& ptr,
                                            IdScope* scope, int depth);
    void parseChildren(ObjectPlan& plan, const Json& j, const std::string& file, const std::string& ptr,
                       IdScope* scope, int depth);
    std::unique_ptr<ComponentPlan> parseComponent(const Json& j, const std::string& file,
                                                  const std::string& ptr, IdScope* scope, int depth,
                                                  ObjectPlan& owner);
    void parseMembers(const TypeInfo& type, const Json& j, const std::string& file, const std::string& ptr,
                      IdScope* scope, int depth, std::vector<MemberPlan>& members);
    void parseOverrides(const Json& overrides, IdScope& inner, const std::string& templatePath,
                        const std::string& file, const std::string& optr, IdScope* scope, int depth);
    std::unique_ptr<ObjectPlan> parseInstance(const Json& j, const std::string& file, const std::string& ptr,
                                              IdScope* scope, int depth);

    // Values
    std::optional<ValuePlan> plain(Value v);
    // A value that holds no reference, read as in every other file.
    std::optional<ValuePlan> parsePlain(const Json& j, const ValueType& type, const std::string& file,
                                        const std::string& ptr, int depth);
    std::optional<ValuePlan> fail(const std::string& file, const std::string& ptr,
                                  const std::string& expected, const Json& got);
    std::optional<ValuePlan> parseValue(const Json& j, const ValueType& type, const std::string& file,
                                        const std::string& ptr, IdScope* scope, int depth);
    std::optional<ValuePlan> parseAny(const Json& j, const std::string& file, const std::string& ptr,
                                      IdScope* scope, int depth);
    std::optional<ValuePlan> parseObjectValue(const Json& j, const ValueType& type, const std::string& file,
                                              const std::string& ptr, IdScope* scope, int depth);
    std::optional<ValuePlan> parseList(const Json& j, const ValueType& type, const std::string& file,
                                       const std::string& ptr, IdScope* scope, int depth);
    std::optional<ValuePlan> parseRecord(const Json& j, const ValueType& type, const std::string& file,
                                         const std::string& ptr, IdScope* scope, int depth);
    std::optional<ValuePlan> parseEvents(const Json& j, const std::string& file, const std::string& ptr,
                                         IdScope* scope, int depth);
    bool inRange(const AttributeList& attributes, const ValuePlan& v, const std::string& file,
                 const std::string& ptr);
    // A type as messages name it ("object" for none).
    static std::string typeLabel(const TypeInfo* t);

    // References, once every object of the file is known (scene_references.cpp)
    void resolveAll();
    // A scale that matters to colliders, on this object or one below it.
    bool checkScale(ObjectPlan& o);
    // Bodies placed inside one another in numbers (scene_start_overlaps.cpp);
    // `rootsPointer` is where the file lists its top-level objects.
    void checkStartOverlaps(const std::string& file, const std::string& rootsPointer);
    void resolveObject(ObjectPlan& o);
    void resolveValue(ValuePlan& v);
    bool lookup(RefPlan& r, ObjectPlan*& object, int& component);
    bool resolveRef(RefPlan& r);
    // Which id of the file would give a member of type `want` on that object.
    std::string rightIdHint(const RefPlan& r, const ObjectPlan& object, const TypeInfo& want);
    void resolveCall(CallPlan& c);
};

} // namespace peel
