/*
 * Turns the JSON text of a scene or template into a tree of object, component and value plans, and
 * gathers problems as messages so that one pass can report many of them. Control runs from the
 * document to its nodes, where a "template" key picks template expansion over a plain object, then
 * to components, members and values, with the scope, file and JSON pointer handed down. References
 * are only recorded on the way, by scope and id, and resolveAll runs once the tree is built
 * because an id may be defined further down. The plan, the template cache, the expansion stack,
 * the object count and the messages already seen are shared by all these steps.
 */
#include "engine/scene/scene_parser.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/transform.h"
#include "engine/reflect/event_list.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/record_reader.h"
#include "engine/scene/regular_file.h"

namespace peel {

namespace fs = std::filesystem;
using json = Json;

namespace {

// Limits that keep a hostile file from exhausting the stack or the memory
// (JSON nesting and the file size are limited by the reader).
constexpr int maxObjectDepth = 128;
// Counted over the whole parse, template expansions included, so a short file that repeats a large
// template still reaches the limit. An instance costs at least two: one for its own node and one
// for the template's root.
constexpr size_t maxObjects = 100000;

// "a, b, c"
std::string listKeys(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) {
        if (!out.empty()) out += ", ";
        out += k;
    }
    return out;
}

// The "//" keys of an object.
json commentsOf(const json& j) {
    json out = json::object();
    if (j.is_object())
        for (auto& [key, value] : j.items())
            if (isCommentKey(key)) out[key] = value;
    return out;
}

} // namespace

// A null or unnamed type becomes "object", so the text of a message can be built without a check
// at the caller.
std::string SceneParser::typeLabel(const TypeInfo* t) {
    return t && !t->name.empty() ? t->name : "object";
}

// A message is kept once per identical file, pointer and text. A broken template used ten times
// thus reports its inner problem once, which also means that errors may not grow when a problem
// recurs; expandTemplate has to allow for that.
void SceneParser::error(const std::string& file, const std::string& ptr, const std::string& what) {
    std::string line = fileProblem(file, ptr, what);
    // The set takes a copy of the line, so the original can be moved into errors afterwards.
    if (seen_.insert(line).second) errors.push_back(std::move(line));
}

// Turns an exception into an ordinary message on the whole file, with "doing" as the participle:
// "loaded" gives "cannot be loaded: ...". Roots added before the exception stay in the plan, so
// callers have to look at errors.
void SceneParser::readDocument(std::string_view text, const std::string& file, const char* doing) {
    try {
        parseDocument(text, file);
    } catch (const std::exception& e) {
        error(file, "", std::string("cannot be ") + doing + ": " + e.what());
    }
}

// Parses the text of a scene or template file into roots.
void SceneParser::parseDocument(std::string_view text, const std::string& file) {
    json doc;
    if (!parseJson(text, file, doc)) return;
    if (!doc.is_object()) {
        error(file, "",
              "expected an object at the top ({\"objects\": [...]} for a scene, {\"object\": {...}} for a "
              "template), got " +
                  describeJson(doc));
        return;
    }
    // Both are looked up before any use of doc[...], because [] on a non-const object inserts a
    // null for an absent key.
    bool hasObjects = doc.contains("objects"), hasObject = doc.contains("object");
    // An unknown key is reported without ending the parse, so the objects below it are checked in
    // the same pass.
    for (auto& [key, value] : doc.items()) {
        if (isCommentKey(key) || key == "objects" || key == "object") continue;
        error(file, jsonAt("", key),
              "unknown key " + inQuotes(key) + " (a scene has \"objects\", a template \"object\")");
    }
    if (hasObjects && hasObject) {
        error(file, "", "a file is a scene (\"objects\") or a template (\"object\"), not both");
        return;
    }
    // The scope is the id namespace of this file. All objects and components written directly in
    // it register here, however deep they sit, while each template expansion gets a scope of its
    // own.
    IdScope* scope = plan_.newScope();
    plan_.fileScope = scope;
    plan_.documentComments = commentsOf(doc);
    if (hasObjects) {
        const json& list = doc["objects"];
        if (!list.is_array()) {
            error(file, "/objects", "expected an array of objects, got " + describeJson(list));
            return;
        }
        // A refused object is left out while the pointers keep counting by the JSON index: if the
        // second of three fails, roots holds two plans and the last still reports as index 2 under
        // /objects.
        for (size_t i = 0; i < list.size(); ++i)
            if (auto plan = parseNode(list[i], file, jsonAt("/objects", i), scope, 0))
                plan_.roots.push_back(std::move(plan));
    } else if (hasObject) {
        if (auto plan = parseNode(doc["object"], file, "/object", scope, 0))
            plan_.roots.push_back(std::move(plan));
    } else {
        error(file, "", "expected \"objects\" (a scene) or \"object\" (a template) at the top");
        return;
    }
    // Has to wait until all roots are parsed, since a reference may name an object later in the
    // list. It also has to run before doc goes out of scope, because listener arguments point into
    // it.
    resolveAll();
    if (hasObjects) checkStartOverlaps(file, "/objects");
}

// One instance of a template under assets/.
void SceneParser::parseTemplateInstance(const std::string& assetPath) {
    json node = {{"template", assetPath}};
    IdScope* scope = plan_.newScope();
    plan_.fileScope = scope;
    if (auto plan = parseNode(node, assetPath, "", scope, 0)) plan_.roots.push_back(std::move(plan));
    resolveAll();
}

// True means that a value was made and no problem was found. A document that was built but had
// problems is refused too, so callers use "out" only after a true result.
bool SceneParser::parseJson(std::string_view text, const std::string& file, json& out) {
    std::vector<JsonProblem> problems;
    bool made = parseStrictJson(text, out, problems);
    for (auto& p : problems)
        error(file, p.pointer, p.what);
    return made && problems.empty();
}

// ---------------------------------------------------------------------------
// Templates

SceneParser::TemplateDoc* SceneParser::templateDoc(const std::string& path, const std::string& file,
                                                   const std::string& ptr) {
    // Each path is loaded and checked once, and failures are cached as well. Problems inside the
    // template are reported against the template file on the first load, while each place that
    // uses it gets its own short message from the checks at the end.
    std::string why;
    auto full = resolveAssetPath(path, why);
    if (!full) {
        error(file, ptr, why);
        return nullptr;
    }
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        auto doc = std::make_unique<TemplateDoc>();
        doc->display = displayPath(*full);
        // Added before the file is looked for, so a path that resolves but has no file behind it
        // is listed too.
        templateFiles.push_back(*full);
        std::string why;
        std::optional<std::string> text;
        std::error_code ec;
        // A file that is not there is kept apart from one that cannot be read, because its message
        // belongs to the place that names it and comes with a suggestion. With the error code,
        // exists does not throw, and a failed lookup counts as not found.
        if (!fs::exists(*full, ec))
            doc->missing = true;
        else if (!(text = readRegularFile(*full, why)))
            error(doc->display, "", why);
        if (text) {
            if (parseJson(*text, doc->display, doc->doc)) {
                if (!doc->doc.is_object() || !doc->doc.contains("object")) {
                    error(doc->display, "",
                          "a template file is {\"object\": {...}}, got " +
                              (doc->doc.is_object() ? std::string("an object without \"object\"")
                                                    : describeJson(doc->doc)));
                } else {
                    // Set first and withdrawn inside the loop, so that all unknown keys are
                    // reported and not just the first.
                    doc->ok = true;
                    for (auto& [key, value] : doc->doc.items())
                        if (!isCommentKey(key) && key != "object") {
                            error(doc->display, jsonAt("", key),
                                  "unknown key " + inQuotes(key) + " (a template has \"object\")");
                            doc->ok = false;
                        }
                }
            }
        }
        // The entry is stored whatever the outcome. It sits behind a unique_ptr, so the pointer
        // returned below stays valid when nested templates add more entries during an expansion.
        it = templates_.emplace(path, std::move(doc)).first;
    }
    TemplateDoc* doc = it->second.get();
    if (doc->missing) {
        error(file, ptr,
              "template file " + inQuotes(path) + " not found under " + assetFoldersLabel() +
                  nearestAssetPath(path));
        return nullptr;
    }
    if (!doc->ok) {
        error(file, ptr, "template " + inQuotes(path) + " has errors");
        return nullptr;
    }
    return doc;
}

// A fresh copy of the template's description with its own ids.
std::unique_ptr<ObjectPlan> SceneParser::expandTemplate(const std::string& path, const std::string& file,
                                                        const std::string& ptr, int depth,
                                                        IdScope*& innerOut) {
    // innerOut is written only once the body has been parsed. After a failed load or a cycle it
    // keeps the caller's value, so callers test the returned plan first.
    TemplateDoc* doc = templateDoc(path, file, ptr);
    if (!doc) return nullptr;
    // The stack holds the paths now being expanded, outermost first. With a, b on it and b using a
    // again, the message reads "a -> b -> a"; the part of the stack before the repeated path is
    // left out.
    if (std::find(stack_.begin(), stack_.end(), path) != stack_.end()) {
        std::string chain;
        auto start = std::find(stack_.begin(), stack_.end(), path);
        for (auto i = start; i != stack_.end(); ++i)
            chain += *i + " -> ";
        error(file, ptr, "template cycle: " + chain + path);
        return nullptr;
    }
    stack_.push_back(path);
    // A new scope for each expansion lets two instances of one template hold the same ids without
    // a clash.
    IdScope* inner = plan_.newScope();
    size_t before = errors.size();
    // The body is parsed under the template's own file name, so its problems point into the
    // template and not at the instance. The depth goes up by one, so nested templates count
    // towards the object limit.
    auto plan = parseNode(doc->doc["object"], doc->display, "/object", inner, depth + 1);
    stack_.pop_back();
    // The flag sticks to the cached template because error() drops repeated lines: a second
    // expansion with the same problem leaves errors.size() unchanged and would look clean. The
    // plan is still returned, so that the instance's own keys are checked too.
    if (errors.size() != before) doc->bodyFailed = true;
    if (doc->bodyFailed) error(file, ptr, "template " + inQuotes(path) + " has errors");
    innerOut = inner;
    return plan;
}

// ---------------------------------------------------------------------------
// Objects

std::unique_ptr<ObjectPlan> SceneParser::parseNode(const json& j, const std::string& file,
                                                   const std::string& ptr, IdScope* scope, int depth) {
    // Roots start at depth 0, so depth 128 is accepted and 129 refused. The test comes before any
    // recursion, which is what bounds the stack.
    if (depth > maxObjectDepth) {
        error(file, ptr,
              "objects and templates nest deeper than " + std::to_string(maxObjectDepth) + " levels");
        return nullptr;
    }
    if (!j.is_object()) {
        error(file, ptr,
              "expected an object (a scene object or a template instance), got " + describeJson(j));
        return nullptr;
    }
    // The count rises before the test: object 100000 passes and 100001 is refused.
    if (++objectCount_ > maxObjects) {
        error(file, ptr, "more than " + std::to_string(maxObjects) + " objects");
        return nullptr;
    }
    // The key alone decides, whatever its value; parseInstance reports a path that is not a
    // string.
    if (j.contains("template")) return parseInstance(j, file, ptr, scope, depth);
    return parseObject(j, file, ptr, scope, depth);
}

// The id registered ("" for none or a refused one).
std::string SceneParser::registerId(IdScope* scope, const json& j, const std::string& file,
                                    const std::string& ptr, ObjectPlan* plan, int component) {
    // Maps the id to an object plan and a component index, with -1 for the object itself. The plan
    // is held by raw pointer, which stays good because plans live behind unique_ptr and are moved
    // by moving that pointer.
    if (!j.contains("id")) return {};
    const json& id = j["id"];
    if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
        error(file, jsonAt(ptr, "id"), "expected a non-empty string, got " + describeJson(id));
        return {};
    }
    const std::string& s = id.get_ref<const std::string&>();
    // The slash is reserved for ids joined by parseInstance, such as "lamp/bulb". Refusing it here
    // keeps a written id from colliding with a joined one.
    if (s.find('/') != std::string::npos) {
        error(file, jsonAt(ptr, "id"), "an id may not contain \"/\" (it reaches into template instances)");
        return {};
    }
    // emplace does not overwrite, so the first holder keeps the id and the later one is reported
    // and left without.
    if (!scope->ids.emplace(s, std::make_pair(plan, component)).second) {
        error(file, jsonAt(ptr, "id"), "the id " + inQuotes(s) + " is used twice in this file");
        return {};
    }
    return s;
}

// name, tag, layer, active, position, rotation, scale.
void SceneParser::applyObjectKeys(ObjectPlan& plan, const json& j, const std::string& file,
                                  const std::string& ptr) {
    // A key that is absent or refused leaves the plan's value alone. That lets the same function
    // fill a new object and change a few values of one a template already made.
    auto read = [&](const char* key, auto&& get, auto&& use) {
        auto it = j.find(key);
        if (it == j.end()) return;
        std::string why;
        if (auto v = get(*it, why))
            use(*v);
        else
            error(file, jsonAt(ptr, key), why);
    };
    read(
        "name", [](const json& v, std::string& why) { return jsonString(v, why); },
        [&](std::string v) { plan.name = std::move(v); });
    read(
        "tag", [](const json& v, std::string& why) { return jsonString(v, why, true); },
        [&](std::string v) { plan.tag = std::move(v); });
    read(
        "layer", [](const json& v, std::string& why) { return jsonInt(v, why, NumberRange::between(0, 31)); },
        [&](int v) { plan.layer = v; });
    read("active", jsonBool, [&](bool v) { plan.active = v; });
    read("position", jsonVec3, [&](Vec3 v) { plan.position = v; });
    read("rotation", jsonRotation, [&](Quat q) { plan.rotation = q; });
    // The place is stored along with the value. When an instance or an override sets the scale
    // again, the file and pointer move with it and name the key that the current value came from.
    read("scale", jsonVec3, [&](Vec3 v) {
        plan.scale = v;
        plan.scaleFile = file;
        plan.scalePtr = jsonAt(ptr, "scale");
    });
}

// Reports each unknown key and lists the allowed ones, for example "a component has type, id,
// enabled, fields". It removes nothing: callers go on and read the keys they know.
bool SceneParser::onlyKeys(const json& j, std::initializer_list<const char*> keys, const std::string& owner,
                           const std::string& file, const std::string& ptr, const char* more) {
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        if (isCommentKey(key) || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        error(file, jsonAt(ptr, key),
              "unknown key " + inQuotes(key) + " (" + owner + " has " + listKeys(keys) + more + ")");
        ok = false;
    }
    return ok;
}

std::unique_ptr<ObjectPlan> SceneParser::parseObject(const json& j, const std::string& file,
                                                     const std::string& ptr, IdScope* scope, int depth) {
    onlyKeys(
        j,
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        "an object", file, ptr, "; a template instance has \"template\"");
    auto plan = std::make_unique<ObjectPlan>();
    // Comes before the components and children, so when one of them repeats this id, the object
    // keeps it and the other is reported.
    plan->ownId = registerId(scope, j, file, ptr, plan.get(), -1);
    plan->comments = commentsOf(j);
    plan->ptr = ptr;
    // The id serves as the default name and must be set before applyObjectKeys, which replaces it
    // when there is a "name": {"id": "lamp"} alone is called lamp.
    if (auto it = j.find("id"); it != j.end() && it->is_string()) plan->name = it->get<std::string>();
    applyObjectKeys(*plan, j, file, ptr);

    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            error(file, jsonAt(ptr, "components"),
                  "expected an array of components, got " + describeJson(*it));
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                std::string cptr = jsonAt(jsonAt(ptr, "components"), i);
                // A refused component takes no slot. If the one at JSON index 0 fails, the one at
                // index 1 lands in slot 0, so pointers follow the file and registered ids follow
                // the slots.
                if (auto c = parseComponent((*it)[i], file, cptr, scope, depth, *plan))
                    plan->components.push_back(std::move(c));
            }
        }
    }
    parseChildren(*plan, j, file, ptr, scope, depth);
    return plan;
}

// Appends to what the plan already has, so children written on an instance come after those of its
// template. They register in the scope passed in, which makes ids unique across the file and not
// just among siblings.
void SceneParser::parseChildren(ObjectPlan& plan, const json& j, const std::string& file,
                                const std::string& ptr, IdScope* scope, int depth) {
    auto it = j.find("children");
    if (it == j.end()) return;
    if (!it->is_array()) {
        error(file, jsonAt(ptr, "children"), "expected an array of objects, got " + describeJson(*it));
        return;
    }
    for (size_t i = 0; i < it->size(); ++i)
        if (auto child = parseNode((*it)[i], file, jsonAt(jsonAt(ptr, "children"), i), scope, depth + 1))
            plan.children.push_back(std::move(child));
}

std::unique_ptr<ComponentPlan> SceneParser::parseComponent(const json& j, const std::string& file,
                                                           const std::string& ptr, IdScope* scope, int depth,
                                                           ObjectPlan& owner) {
    if (!j.is_object()) {
        error(file, ptr, "expected a component {\"type\": ..., \"fields\": {...}}, got " + describeJson(j));
        return nullptr;
    }
    onlyKeys(j, {"type", "id", "enabled", "fields"}, "a component", file, ptr);
    auto it = j.find("type");
    if (it == j.end() || !it->is_string()) {
        error(file, jsonAt(ptr, "type"),
              "expected the component's type name as a string, got " +
                  (it == j.end() ? std::string("nothing") : describeJson(*it)));
        return nullptr;
    }
    const std::string& name = it->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::find(name);
    if (!type || !type->isComponent) {
        // Suggestions are limited to component types that can be created, so a correction never
        // proposes an abstract one.
        std::vector<std::string> names;
        for (const TypeInfo* t : TypeRegistry::all())
            if (t->isComponent && !t->isAbstract && t->createComponent) names.push_back(t->name);
        error(file, jsonAt(ptr, "type"),
              (type ? inQuotes(name) + " is not a component type"
                    : "unknown component type " + inQuotes(name)) +
                  didYouMean(name, names));
        return nullptr;
    }
    // Tested before the abstract check so that the message can say where position, rotation and
    // scale belong.
    if (type == &TypeRegistry::of<Transform>()) {
        error(file, jsonAt(ptr, "type"),
              "every object has its Transform: set position, rotation and scale on the object");
        return nullptr;
    }
    if (type->isAbstract || !type->createComponent) {
        error(file, jsonAt(ptr, "type"), inQuotes(name) + " is abstract and cannot be added");
        return nullptr;
    }
    auto plan = std::make_unique<ComponentPlan>();
    plan->type = type;
    plan->file = file;
    plan->ptr = ptr;
    // Done after the last refusal above, so no id is left pointing at a component that was
    // dropped. The current size is the slot parseObject fills next: with two components present,
    // the index is 2.
    plan->ownId = registerId(scope, j, file, ptr, &owner, int(owner.components.size()));
    plan->comments = commentsOf(j);
    if (auto e = j.find("enabled"); e != j.end()) {
        std::string why;
        if (auto v = jsonBool(*e, why))
            plan->enabled = *v;
        else
            error(file, jsonAt(ptr, "enabled"), why);
    }
    if (auto f = j.find("fields"); f != j.end()) {
        parseMembers(*type, *f, file, jsonAt(ptr, "fields"), scope, depth, plan->members);
        plan->fieldComments = commentsOf(*f);
    }
    return plan;
}

// Serves both the first reading of a component and later overrides, and merges into members. A
// refused entry is skipped, so an override with a bad value leaves the template's value in place.
void SceneParser::parseMembers(const TypeInfo& type, const json& j, const std::string& file,
                               const std::string& ptr, IdScope* scope, int depth,
                               std::vector<MemberPlan>& members) {
    if (!j.is_object()) {
        error(file, ptr, "expected an object of field values, got " + describeJson(j));
        return;
    }
    for (auto& [key, value] : j.items()) {
        if (isCommentKey(key)) continue;
        std::string mptr = jsonAt(ptr, key);
        // A field hides a property of the same name. Past the checks below, exactly one of the two
        // pointers is set.
        const FieldInfo* field = type.findField(key);
        const PropertyInfo* property = field ? nullptr : type.findProperty(key);
        if (!field && !property) {
            std::vector<std::string> names;
            for (const FieldInfo* f : type.allFields())
                names.push_back(f->name);
            for (const PropertyInfo* p : type.allProperties())
                if (p->set) names.push_back(p->name);
            error(file, mptr, type.name + " has no field " + inQuotes(key) + didYouMean(key, names));
            continue;
        }
        if (property && !property->set) {
            error(file, mptr, type.name + "." + key + " is read-only");
            continue;
        }
        const ValueType& vt = field ? field->type : property->type;
        auto parsed = parseValue(value, vt, file, mptr, scope, depth);
        if (!parsed || !inRange(field ? field->attributes : property->attributes, *parsed, file, mptr))
            continue;
        MemberPlan m;
        m.name = key;
        m.field = field;
        m.property = property;
        m.value = std::move(*parsed);
        m.file = file;
        m.ptr = mptr;
        // Replaces by name and keeps the slot, so a repeated member appears once. With speed and
        // color from a template, an override of speed changes the first entry. The value is
        // swapped as a whole, so an overriding list is not joined to the old one, and file and
        // pointer now name the override.
        auto existing = std::find_if(members.begin(), members.end(),
                                     [&](const MemberPlan& x) { return x.name == m.name; });
        if (existing != members.end())
            *existing = std::move(m);
        else
            members.push_back(std::move(m));
    }
}

// {"overrides": {id: changes}}: changes to what the template made, by the
// template's own ids.
void SceneParser::parseOverrides(const json& overrides, IdScope& inner, const std::string& templatePath,
                                 const std::string& file, const std::string& optr, IdScope* scope,
                                 int depth) {
    if (!overrides.is_object()) {
        error(file, optr,
              "expected an object: id inside the template to changes, got " + describeJson(overrides));
        return;
    }
    for (auto& [id, change] : overrides.items()) {
        if (isCommentKey(id)) continue;
        std::string cptr = jsonAt(optr, id);
        // The scope also holds the joined ids of templates nested inside this one, so a key such
        // as "lamp/bulb" reaches a component or object two levels down.
        auto target = inner.ids.find(id);
        if (target == inner.ids.end()) {
            std::vector<std::string> names;
            for (auto& [n, t] : inner.ids)
                names.push_back(n);
            error(file, cptr,
                  "template " + inQuotes(templatePath) + " has no id " + inQuotes(id) +
                      didYouMean(id, names));
            continue;
        }
        if (!change.is_object()) {
            error(file, cptr, "expected an object of changes, got " + describeJson(change));
            continue;
        }
        // An index of 0 or more means a component in that slot of the object; -1 means the object
        // itself. The two accept different keys.
        auto [object, component] = target->second;
        if (component >= 0) {
            ComponentPlan& c = *object->components[size_t(component)];
            for (auto& [key, value] : change.items()) {
                if (isCommentKey(key)) continue;
                if (key == "fields") {
                    // Uses the scope and file of the place where the override is written, not
                    // those of the template. A {"ref": id} given here therefore looks for the id
                    // in the outer file.
                    parseMembers(*c.type, value, file, jsonAt(cptr, "fields"), scope, depth, c.members);
                } else if (key == "enabled") {
                    std::string why;
                    if (auto v = jsonBool(value, why))
                        c.enabled = *v;
                    else
                        error(file, jsonAt(cptr, key), why);
                } else {
                    error(file, jsonAt(cptr, key),
                          "unknown key " + inQuotes(key) + " (a component override has fields, enabled)");
                }
            }
        } else {
            // Id, components and children are not accepted here: an override changes values and
            // leaves the structure of the template as it is.
            onlyKeys(change, {"name", "tag", "layer", "active", "position", "rotation", "scale"},
                     "an object override", file, cptr);
            applyObjectKeys(*object, change, file, cptr);
        }
    }
}

std::unique_ptr<ObjectPlan> SceneParser::parseInstance(const json& j, const std::string& file,
                                                       const std::string& ptr, IdScope* scope, int depth) {
    onlyKeys(j,
             {"template", "id", "name", "tag", "layer", "active", "position", "rotation", "scale",
              "overrides", "children"},
             "a template instance", file, ptr);
    // [] on a const object needs the key to be there; parseNode has checked that before choosing
    // this path.
    const json& path = j["template"];
    if (!path.is_string()) {
        error(file, jsonAt(ptr, "template"),
              "expected a template path under assets/, got " + describeJson(path));
        return nullptr;
    }
    IdScope* inner = nullptr;
    auto plan = expandTemplate(path.get<std::string>(), file, jsonAt(ptr, "template"), depth, inner);
    if (!plan) return nullptr;
    // Laid over the expanded template, so keys left out keep the template's values. Overrides come
    // later and win: if one names the template root's id and sets the same key, its value stays.
    applyObjectKeys(*plan, j, file, ptr);
    // The template root's id and comments belong to the template; the instance has its own.
    plan->ownId.clear();
    plan->comments = commentsOf(j);
    plan->ptr = ptr;
    plan->templatePath = path.get<std::string>();
    plan->inner = inner;
    // Taken before the instance's own children are appended, so it marks the border between the
    // two. A template with 2 children and an instance that adds 1 gives 2 here and 3 in the list.
    plan->templateChildren = plan->children.size();

    if (auto it = j.find("overrides"); it != j.end())
        parseOverrides(*it, *inner, path.get<std::string>(), file, jsonAt(ptr, "overrides"), scope, depth);
    parseChildren(*plan, j, file, ptr, scope, depth);

    // Makes the inside of the instance reachable from this file: id "lamp" and inner id "bulb"
    // give "lamp/bulb", and an inner "bulb/glow" gives "lamp/bulb/glow". Without an id the inner
    // ids stay private. Unlike in parseObject, the id does not become the name.
    if (auto it = j.find("id"); it != j.end()) {
        plan->ownId = registerId(scope, j, file, ptr, plan.get(), -1);
        if (it->is_string())
            for (auto& [innerId, target] : inner->ids)
                scope->ids.emplace(it->get<std::string>() + "/" + innerId, target);
    }
    return plan;
}

// ---------------------------------------------------------------------------
// Values

std::optional<ValuePlan> SceneParser::plain(Value v) {
    ValuePlan p;
    p.plain = std::move(v);
    return p;
}

std::optional<ValuePlan> SceneParser::parsePlain(const json& j, const ValueType& type,
                                                 const std::string& file, const std::string& ptr, int depth) {
    JsonProblem problem;
    // A problem is reported at the pointer the reader filled in, not at ptr.
    if (auto v = readPlainValue(j, type, ptr, problem, depth)) return plain(std::move(*v));
    error(file, problem.pointer, problem.what);
    return std::nullopt;
}

std::optional<ValuePlan> SceneParser::fail(const std::string& file, const std::string& ptr,
                                           const std::string& expected, const json& got) {
    error(file, ptr, "expected " + expected + ", got " + describeJson(got));
    return std::nullopt;
}

std::optional<ValuePlan> SceneParser::parseValue(const json& j, const ValueType& type,
                                                 const std::string& file, const std::string& ptr,
                                                 IdScope* scope, int depth) {
    // The depth carries on from the object that owns the value: an object at depth 5 starts its
    // member values at 5, and the items of an array there are at 6.
    if (depth > maxValueDepth) {
        error(file, ptr, "values nest deeper than " + std::to_string(maxValueDepth) + " levels");
        return std::nullopt;
    }
    // The kinds picked out here can contain references, which need the scope and a later resolve.
    // The rest become finished values at once.
    switch (type.kind) {
    case ValueKind::None:
        return parseAny(j, file, ptr, scope, depth);
    case ValueKind::Object:
        return parseObjectValue(j, type, file, ptr, scope, depth);
    case ValueKind::List:
        return parseList(j, type, file, ptr, scope, depth);
    case ValueKind::Record:
    case ValueKind::Shared:
        return parseRecord(j, type, file, ptr, scope, depth);
    default:
        break;
    }
    // Everything that holds no reference is read as in every other file.
    return parsePlain(j, type, file, ptr, depth);
}

std::optional<ValuePlan> SceneParser::parseAny(const json& j, const std::string& file, const std::string& ptr,
                                               IdScope* scope, int depth) {
    // With no declared type, an object is accepted just as a reference. {"template": path} has no
    // "ref" key and is refused further down.
    if (j.is_object() && j.contains("ref"))
        return parseObjectValue(j, ValueType{ValueKind::Object}, file, ptr, scope, depth);
    if (j.is_array()) {
        ValuePlan list;
        list.kind = ValuePlan::Kind::List;
        for (size_t i = 0; i < j.size(); ++i) {
            auto item = parseAny(j[i], file, jsonAt(ptr, i), scope, depth + 1);
            // One bad item refuses the whole array here, whereas parseList drops the item and goes
            // on.
            if (!item) return std::nullopt;
            list.items.push_back(std::move(*item));
        }
        return list;
    }
    if (j.is_object())
        return fail(file, ptr, "a bool, number, string, {\"ref\": id}, null or an array of those", j);
    return parsePlain(j, ValueType{}, file, ptr, depth);
}

std::optional<ValuePlan> SceneParser::parseObjectValue(const json& j, const ValueType& type,
                                                       const std::string& file, const std::string& ptr,
                                                       IdScope* scope, int depth) {
    // Null is a valid value and becomes an empty ObjectId, with no reference left to resolve.
    if (j.is_null()) return plain(Value(ObjectId{}));
    std::string what = "a reference {\"ref\": \"id\"} to " +
                       (type.type ? "a " + typeLabel(type.type) : std::string("an object")) +
                       ", {\"template\": path} or null";
    // Exactly one key is allowed, so "ref" and "template" together are refused, and so is a
    // comment key beside either.
    if (!j.is_object() || j.size() != 1) return fail(file, ptr, what, j);
    auto ref = std::make_shared<RefPlan>();
    ref->expected = type;
    ref->file = file;
    ref->ptr = ptr;
    if (auto it = j.find("ref"); it != j.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            error(file, jsonAt(ptr, "ref"),
                  "expected the id of an object or component of this file, got " + describeJson(*it));
            return std::nullopt;
        }
        // Stores the scope with the id in place of a lookup, since the target may not be parsed
        // yet. Inside a template this is the scope of that expansion, so each instance refers to
        // its own objects.
        ref->scope = scope;
        ref->id = it->get<std::string>();
    } else if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) {
            error(file, jsonAt(ptr, "template"),
                  "expected a template path under assets/, got " + describeJson(*it));
            return std::nullopt;
        }
        std::string path = it->get<std::string>();
        // A template named as a value is expanded once per path and kept in the holder list; later
        // references to the same path share that plan.
        if (!plan_.holderByPath.count(path)) {
            plan_.holderByPath[path] = nullptr; // taken before expanding: a template may name itself
            // A reference is not nesting, so the stack is set aside. If a template has a field
            // that names the template itself, the old stack would report a cycle; with an empty
            // one the inner reference finds the path already taken and just records it.
            auto saved = std::move(stack_);
            stack_.clear();
            IdScope* inner = nullptr;
            auto plan = expandTemplate(path, file, jsonAt(ptr, "template"), depth, inner);
            stack_ = std::move(saved);
            if (plan) {
                // The raw pointer is taken before the move and stays valid, because moving the
                // unique_ptr does not move the plan.
                plan_.holderByPath[path] = plan.get();
                plan_.holder.push_back(std::move(plan));
            } else {
                holderFailed_.insert(path);
            }
        }
        if (holderFailed_.count(path)) {
            templateDoc(path, file, jsonAt(ptr, "template")); // the reason, at this place too
            return std::nullopt;
        }
        // The path is stored and not the plan, which can still be null at this point when a
        // template refers to itself.
        ref->holderPath = path;
    } else {
        return fail(file, ptr, what, j);
    }
    ValuePlan p;
    p.kind = ValuePlan::Kind::Ref;
    p.ref = std::move(ref);
    return p;
}

std::optional<ValuePlan> SceneParser::parseList(const json& j, const ValueType& type, const std::string& file,
                                                const std::string& ptr, IdScope* scope, int depth) {
    // A list of PersistentCall records is written in its own form, with target, method and
    // argument, so it leaves the general path before the items are read as records.
    if (type.element && type.element->kind == ValueKind::Record &&
        type.element->type == &TypeRegistry::of<PersistentCall>())
        return parseEvents(j, file, ptr, scope, depth);
    if (!j.is_array()) return fail(file, ptr, "an array (" + type.describe() + ")", j);
    ValuePlan list;
    list.kind = ValuePlan::Kind::List;
    ValueType element = type.element ? *type.element : ValueType{};
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto item = parseValue(j[i], element, file, jsonAt(ptr, i), scope, depth + 1);
        // A refused item makes the planned list shorter, while the pointers in messages keep the
        // index from the file.
        if (!item)
            ok = false;
        else
            list.items.push_back(std::move(*item));
    }
    (void)ok; // a refused item is reported; the rest still resolve
    return list;
}

std::optional<ValuePlan> SceneParser::parseRecord(const json& j, const ValueType& type,
                                                  const std::string& file, const std::string& ptr,
                                                  IdScope* scope, int depth) {
    bool shared = type.kind == ValueKind::Shared;
    // Null means no instance and is allowed for a shared record alone; a plain record falls
    // through to the object check and is refused.
    if (shared && j.is_null()) return plain(Value());
    std::string label = type.type && !type.type->name.empty() ? type.type->name : "record";
    if (!type.type || !type.type->defined) {
        error(file, ptr, "the record type of this member is not registered, so it cannot be set from a file");
        return std::nullopt;
    }
    if (shared && !type.type->createShared) {
        error(file, ptr, label + " cannot be made from a file");
        return std::nullopt;
    }
    if (!j.is_object())
        return fail(file, ptr, "an object with the fields of " + label + (shared ? " or null" : ""), j);
    ValuePlan rec;
    rec.kind = shared ? ValuePlan::Kind::Shared : ValuePlan::Kind::Record;
    rec.type = type.type;
    bool ok = true;
    // Fields that are not written get no entry in the plan. As in lists, a refused field is left
    // out and the others are still read.
    for (auto& [key, value] : j.items()) {
        if (isCommentKey(key)) continue;
        const FieldInfo* f = type.type->findField(key);
        if (!f) {
            std::vector<std::string> names;
            for (const FieldInfo* x : type.type->allFields())
                names.push_back(x->name);
            error(file, jsonAt(ptr, key), label + " has no field " + inQuotes(key) + didYouMean(key, names));
            ok = false;
            continue;
        }
        auto v = parseValue(value, f->type, file, jsonAt(ptr, key), scope, depth + 1);
        if (!v || !inRange(f->attributes, *v, file, jsonAt(ptr, key))) {
            ok = false;
            continue;
        }
        rec.fields.push_back({f, std::move(*v)});
    }
    (void)ok; // a refused field is reported; the rest still resolve
    return rec;
}

std::optional<ValuePlan> SceneParser::parseEvents(const json& j, const std::string& file,
                                                  const std::string& ptr, IdScope* scope, int depth) {
    if (!j.is_array())
        return fail(file, ptr, "an array of listeners {\"target\": {\"ref\": id}, \"method\": name}", j);
    ValuePlan events;
    events.kind = ValuePlan::Kind::Events;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string lptr = jsonAt(ptr, i);
        const json& l = j[i];
        if (!l.is_object()) {
            error(file, lptr,
                  "expected a listener {\"target\": {\"ref\": id}, \"method\": name}, got " +
                      describeJson(l));
            ok = false;
            continue;
        }
        // An unknown key does not drop the listener, so its target and method are checked as well.
        if (!onlyKeys(l, {"target", "method", "argument"}, "a listener", file, lptr)) ok = false;
        CallPlan call;
        call.file = file;
        call.ptr = lptr;
        call.scope = scope;
        // Kept along with the scope, because the argument stays raw JSON here and any later
        // reading of it needs both.
        call.depth = depth;
        auto t = l.find("target");
        // The order matters: the type is tested before the key is looked up, and [] on a const
        // object needs "ref" to exist. A target must be an id, so null and a template path are
        // refused.
        if (t == l.end() || !t->is_object() || t->size() != 1 || !t->contains("ref") ||
            !(*t)["ref"].is_string()) {
            error(file, jsonAt(lptr, "target"),
                  "expected {\"ref\": \"id\"} naming an object or component of this file, got " +
                      (t == l.end() ? std::string("nothing") : describeJson(*t)));
            ok = false;
            continue;
        }
        call.target.scope = scope;
        call.target.id = (*t)["ref"].get<std::string>();
        call.target.file = file;
        call.target.ptr = jsonAt(lptr, "target");
        auto m = l.find("method");
        if (m == l.end() || !m->is_string() || m->get_ref<const std::string&>().empty()) {
            error(file, jsonAt(lptr, "method"),
                  "expected the name of an operation of the target, got " +
                      (m == l.end() ? std::string("nothing") : describeJson(*m)));
            ok = false;
            continue;
        }
        call.method = m->get<std::string>();
        // A pointer into the parsed JSON, not a copy. It holds while that document lives: doc in
        // parseDocument until it returns, or the cached document when the listener is inside a
        // template.
        if (auto a = l.find("argument"); a != l.end()) call.argument = &*a;
        events.calls.push_back(std::move(call));
    }
    // With a broken listener the file is refused anyway; the others are
    // still resolved so that their problems are reported too.
    (void)ok;
    return events;
}

bool SceneParser::inRange(const AttributeList& attributes, const ValuePlan& v, const std::string& file,
                          const std::string& ptr) {
    std::string why;
    // Limits apply to plain values; lists, records, references and listeners pass. The fields of a
    // record were tested one by one in parseRecord.
    if (v.kind != ValuePlan::Kind::Plain) return true;
    // The declared range applies on each call, the inspector limits only while checking is set.
    // The second test runs after the first has passed, so "why" comes from the one that failed.
    if (withinDeclaredRange(attributes, v.plain, why) &&
        (!checking || withinInspectorLimits(attributes, v.plain, why)))
        return true;
    error(file, ptr, why);
    return false;
}

} // namespace peel
