/*
 * Builds a scene plan into live objects in a private engine, walks each built component and
 * reports problems at the place in the file that set the value. Walker reads the fields through
 * the type registry and runs the marks on them, asking Defaults where it must know whether a value
 * was left alone. It speaks only in live owners and paths such as "stats/hp"; PlanReport turns
 * those into a file and pointer. That needs the pairs of component and plan that collect gathers,
 * so the order is build, collect, walk, destroy.
 */
#include "engine/scene/built_check.h"

#include <charconv>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/listener_method.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_builder.h"

namespace peel {

namespace {

// How much of "2/field" (below a member) the file itself gives: the pointer
// down to the deepest value it wrote. A record field left out points at its record.
std::string setBy(const ValuePlan& value, const std::string& path) {
    // The recursion ends here or at the first part the file did not write, and the parts gathered
    // so far form the pointer. For "2/hp" on a list of three records, index 2 gives "/2", and the
    // record adds "/hp" only if the file wrote that field.
    if (path.empty()) return "";
    size_t slash = path.find('/');
    std::string segment = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    const ValuePlan* next = nullptr;
    if (value.kind == ValuePlan::Kind::Events) {
        // A listener: "2/argument".
        size_t index = 0;
        auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
        // The whole segment has to be a number: "2x" parses as 2 but stops before the end, so it
        // is refused just as an index past the last listener is.
        if (ec != std::errc() || end != segment.data() + segment.size() || index >= value.calls.size())
            return "";
        // Of a listener's parts only the argument gets a pointer of its own, and only when the
        // plan has one; a problem with anything else points at the listener as a whole.
        const CallPlan& call = value.calls[index];
        return "/" + segment + (rest == "argument" && call.argument ? "/argument" : "");
    }
    if (value.kind == ValuePlan::Kind::List) {
        size_t index = 0;
        auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
        if (ec == std::errc() && end == segment.data() + segment.size() && index < value.items.size())
            next = &value.items[index];
    } else if (value.kind == ValuePlan::Kind::Record || value.kind == ValuePlan::Kind::Shared) {
        for (const FieldValuePlan& f : value.fields)
            if (f.field && f.field->name == segment) next = &f.value;
    }
    if (!next) return "";
    return "/" + segment + setBy(*next, rest);
}

// Turns "member/2/field" of a live component into the file and pointer that set it.
class PlanReport final : public CheckReport {
public:
    // Both lists are kept by reference and appended to directly, so they must outlive the report.
    PlanReport(std::vector<std::string>& errors, std::vector<std::string>& warnings, std::string fileName)
        : errors_(errors), warnings_(warnings), fileName_(std::move(fileName)) {}

    // Filled by collect before the walk starts. The key is the address as an Object, the form in
    // which the checks name the owner.
    std::unordered_map<const Object*, const ComponentPlan*> components;

    void error(const Object& owner, const std::string& member, const std::string& what) override {
        add(errors_, owner, member, what);
    }
    void warning(const Object& owner, const std::string& member, const std::string& what) override {
        add(warnings_, owner, member, what);
    }

private:
    std::vector<std::string>& errors_;
    std::vector<std::string>& warnings_;
    std::string fileName_;
    // Holds whole message lines, shared by errors and warnings: a line that was already reported
    // as one is not added as the other.
    std::set<std::string> seen_; // a template used twice reports its problem once

    void add(std::vector<std::string>& to, const Object& owner, const std::string& member,
             const std::string& what) {
        std::string line = place(owner, member, what);
        // The set takes a copy, which leaves the line itself free to be moved into the list.
        if (seen_.insert(line).second) to.push_back(std::move(line));
    }

    std::string place(const Object& owner, const std::string& member, const std::string& what) const {
        auto it = components.find(&owner);
        // An owner that was not built from this plan has no place of its own, so the problem is
        // put at the root of the file.
        if (it == components.end()) return fileProblem(fileName_, "", what);
        const ComponentPlan& c = *it->second;
        // "stats/hp" splits into the member "stats" and the rest "hp"; plain "speed" has an empty
        // rest, and setBy then adds nothing to the member's pointer.
        std::string head = member.substr(0, member.find('/'));
        std::string rest = head.size() < member.size() ? member.substr(head.size() + 1) : "";
        // A member carries its own file as well as its pointer, and that file is the one named,
        // even where it differs from the scene's.
        for (const MemberPlan& m : c.members)
            if (m.name == head) return fileProblem(m.file, m.ptr + setBy(m.value, rest), what);
        // Not set by the file: the component is the place, and its default is what is wrong.
        return fileProblem(c.file, c.ptr, c.type->name + "." + member + " (left at its default): " + what);
    }
};

// The value a fresh instance of the type holds in the field, to tell a value
// the scene left alone.
class Defaults {
public:
    // Makes one sample per type on first use and reads each field from it once. Null means the
    // type offers no way to make a sample, so the caller cannot tell a default. Map nodes do not
    // move, so a returned pointer stays good while Defaults lives.
    const Value* of(const TypeInfo& type, const FieldInfo& field) {
        auto [it, fresh] = samples_.try_emplace(&type);
        if (fresh) {
            if (type.isComponent && type.createComponent) {
                it->second.component = makeComponent(type);
                // The cast to Object comes before the address loses its type: the field getters
                // receive an Object address here just as they do in Walker::component, and a
                // different base address would make them read the wrong memory.
                it->second.self = static_cast<Object*>(it->second.component.get());
            } else if (type.createShared) {
                it->second.record = type.createShared();
                it->second.self = it->second.record.get();
            }
        }
        // The empty sample stays in the map, so a type that cannot be made is not tried again for
        // its next field.
        if (!it->second.self) return nullptr;
        auto [v, made] = it->second.values.try_emplace(&field);
        if (made) v->second = field.get(it->second.self);
        return &v->second;
    }

private:
    // self points into whichever of component and record is set, and that one keeps the instance
    // alive.
    struct Sample {
        std::unique_ptr<Component> component;
        std::shared_ptr<void> record;
        const void* self = nullptr;
        std::map<const FieldInfo*, Value> values;
    };
    std::map<const TypeInfo*, Sample> samples_;
};

class Walker {
public:
    Walker(CheckReport& report) : report_(report) {}

    // Goes from the component's own type up through its bases, first over the fields and then, in
    // a second pass, over the checks the types register. A component without a registered type is
    // passed over.
    void component(Component& c) {
        const TypeInfo* type = typeOf(c);
        if (!type) return;
        Object& self = c;
        for (const TypeInfo* t = type; t; t = t->base)
            for (const FieldInfo& f : t->fields)
                field(self, *t, f, f.get(&self), f.name);
        for (const TypeInfo* t = type; t; t = t->base)
            for (auto& check : t->checks)
                check(self, report_);
    }

private:
    CheckReport& report_;
    Defaults defaults_;
    // Counts the value() calls now open. Each way out of value() has to lower it again, or later
    // components would reach the limit too early.
    int depth_ = 0;

    void field(Object& owner, const TypeInfo& holder, const FieldInfo& f, const Value& v,
               const std::string& path) {
        if (f.isEvent) {
            // An event takes this path alone: neither NeedsValue nor the marks on the event field
            // itself are looked at.
            listeners(owner, v, path);
            return;
        }
        if (f.attribute<NeedsValue>()) {
            // The default is taken from the type that declares the field, which may be a base of
            // the component's type. Without a sample there is nothing to compare with and no
            // warning is given.
            const Value* fresh = defaults_.of(holder, f);
            if (fresh && *fresh == v)
                report_.warning(owner, path,
                                holder.name + "." + f.name + " is left at " +
                                    (v.toString().empty() ? "its default" : v.toString()) +
                                    ", where it does nothing: give it a value");
        }
        // A value left at its default still goes through the other marks, so one field can bring
        // both a warning and an error.
        value(owner, f.attributes, v, path);
    }

    // A listener's constant argument is checked by the marks of what it is
    // given to (the target's operation, property or field), against the
    // target, and said at the listener.
    void listeners(Object& owner, const Value& v, const std::string& path) {
        auto* calls = v.as<std::vector<Value>>();
        if (!calls) return;
        for (size_t i = 0; i < calls->size(); ++i) {
            const RecordValue* call = (*calls)[i].as<RecordValue>();
            const Value* target = call ? call->find("target") : nullptr;
            const Value* method = call ? call->find("method") : nullptr;
            const Value* argument = call ? call->find("argument") : nullptr;
            Object* to = target ? target->object() : nullptr;
            const TypeInfo* type = to ? typeOf(*to) : nullptr;
            // A listener with no target, no known type, no method name or no constant argument has
            // nothing that could be checked here, so it is skipped without a message.
            if (!type || !method || !method->as<std::string>() || !argument || argument->isNone()) continue;
            const std::string& name = *method->as<std::string>();
            const AttributeList* marks = findListenerMethod(*type, name).attributes();
            if (!marks || marks->empty()) continue;
            // The third listener of an event "onHit" gets the path "onHit/2/argument", which setBy
            // can follow to the argument in the file, or to the listener if the file gives none.
            AtListener at(report_, owner, path + "/" + std::to_string(i) + "/argument");
            // The marks see the target as owner because names in the argument have to resolve
            // against it; the empty path does not matter, since AtListener puts its own in place.
            for (auto& a : *marks)
                a->checkValue(*to, "", *argument, at);
        }
    }

    // Reports a problem found on a listener's target at the listener itself.
    class AtListener final : public CheckReport {
    public:
        AtListener(CheckReport& inner, const Object& owner, std::string path)
            : inner_(inner), owner_(owner), path_(std::move(path)) {}
        // The owner and member passed in belong to the target and are dropped; the listener's own
        // are sent on.
        void error(const Object&, const std::string&, const std::string& what) override {
            inner_.error(owner_, path_, what);
        }
        void warning(const Object&, const std::string&, const std::string& what) override {
            inner_.warning(owner_, path_, what);
        }

    private:
        CheckReport& inner_;
        const Object& owner_;
        std::string path_;
    };

    // Takes a value apart until single values are left and runs the marks on those. List items
    // inherit the marks of the list's field, while the fields of a record go back through field()
    // with marks of their own.
    void value(Object& owner, const AttributeList& attributes, const Value& v, const std::string& path) {
        // The seventeenth level is left unchecked and unreported. The limit also ends the walk
        // over a shared record that leads back to itself.
        if (++depth_ > 16) { // records inside records: far deeper than any scene goes
            --depth_;
            return;
        }
        switch (v.kind()) {
        case ValueKind::List: {
            auto& items = *v.as<std::vector<Value>>();
            for (size_t i = 0; i < items.size(); ++i)
                value(owner, attributes, items[i], path + "/" + std::to_string(i));
            break;
        }
        case ValueKind::Record: {
            const RecordValue& r = *v.as<RecordValue>();
            if (r.type)
                for (auto& [name, fieldValue] : r.fields)
                    if (const FieldInfo* f = r.type->findField(name))
                        field(owner, *r.type, *f, fieldValue, path + "/" + name);
            break;
        }
        // A shared record is read through its live pointer, with the fields of its bases included;
        // an empty one has nothing to check.
        case ValueKind::Shared: {
            const SharedValue& s = *v.as<SharedValue>();
            if (s.type && s.pointer)
                for (const FieldInfo* f : s.type->allFields())
                    field(owner, *s.type, *f, f->get(s.pointer.get()), path + "/" + f->name);
            break;
        }
        default:
            for (auto& a : attributes)
                a->checkValue(owner, path, v, report_);
            break;
        }
        --depth_;
    }
};

// Walks the plan tree parent first, so problems come out in the order of the plan. Components the
// build did not make have a null built pointer and are left out.
void collect(std::vector<std::unique_ptr<ObjectPlan>>& objects, PlanReport& report,
             std::vector<Component*>& built) {
    for (auto& o : objects) {
        for (auto& c : o->components)
            if (c->built) {
                report.components[c->built] = c.get();
                built.push_back(c->built);
            }
        collect(o->children, report, built);
    }
}

} // namespace

// Appends to both lists and leaves what they already hold. The plan must stay alive and unchanged
// during the call, as the report keeps pointers into it.
void checkBuiltScene(ScenePlan& plan, const std::string& fileName, std::vector<std::string>& errors,
                     std::vector<std::string>& warnings) {
    Engine engine; // its own: nothing made here meets a running game
    engine.setHeadless(true);
    Scene& scene = engine.scene();
    // Everything stays asleep: no hook of what is made runs.
    Scene::ConstructionScope asleep(scene);
    SceneBuilder builder(scene, plan, fileName);
    SceneLoadResult made;
    try {
        made = builder.build(nullptr);
    } catch (const std::exception& e) {
        errors.push_back(fileProblem(fileName, "", std::string("cannot be built: ") + e.what()));
        return;
    }
    // An incomplete scene is not walked: checks on it would blame names that fail to resolve only
    // because their object was not made.
    if (!made.ok()) {
        // With errors already found, what could not be made is theirs to tell.
        if (errors.empty()) errors.insert(errors.end(), made.errors.begin(), made.errors.end());
        return;
    }
    PlanReport report(errors, warnings, fileName);
    std::vector<Component*> built;
    collect(plan.roots, report, built);
    collect(plan.holder, report, built);
    Walker walker(report);
    for (Component* c : built)
        walker.component(*c);
    // Gone again before the scope closes, so nothing of it ever wakes.
    std::vector<Transform*> roots = scene.roots();
    // The loop runs over a copy of the root list, so destroying an object may change the scene's
    // own list. The engine is local, so the plan's built pointers must not be followed after this
    // function returns.
    for (Transform* t : roots)
        scene.destroyImmediate(t->gameObject());
}

} // namespace peel
