/*
 * Turns an object's registered members into a tree of rows for display, and writes a single value
 * back by the path such a row carries. fieldRows, propertyRows and memberRows build through
 * makeRow, which recurses into records, shared records and lists. editField goes the other way: it
 * splits the path, reads the top member, lets Edit::into change the addressed part of that value,
 * and stores the whole through the member's own set. Both directions consult hidden, readOnlyWhy
 * and the lock query, so a rule changed there changes what is shown and what is accepted together.
 */
#include "engine/inspector/inspector_fields.h"

#include <charconv>

#include "engine/core/charconv.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/event_list.h"

namespace peel {
namespace {

// Stands in for list items and listener rows, which have no marks of their own but pass through
// code that expects a list of them.
const AttributeList noAttributes;

// True for a list whose element type is the registry's entry for PersistentCall; the entries are
// compared by address, not by name.
bool isListeners(const ValueType& t) {
    return t.kind == ValueKind::List && t.element && t.element->type == &TypeRegistry::of<PersistentCall>();
}

bool hidden(const AttributeList& attributes) {
    for (auto& a : attributes)
        if (a->marksHidden()) return true;
    return false;
}

// Why the marks keep the field from being edited; "" when they do not.
std::string readOnlyWhy(const AttributeList& attributes, bool held) {
    // Tested before the read-only marks because being held does not lift it: run-time state stays
    // closed even while the game is paused.
    if (isRunTimeState(attributes)) return "run-time state, not set by hand";
    for (auto& a : attributes)
        if (a->marksReadOnly() && !held) return "set before play: pause the game to edit it";
    return "";
}

// No slash is added after an empty prefix. join("sounds/2", "volume") gives "sounds/2/volume",
// which split takes apart again, so a registered name containing a slash could not be addressed.
std::string join(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(name) : std::string(prefix) + "/" + std::string(name);
}

// Adds the member's own marks to a row that may already carry its parent's. It only ever sets
// readOnly and locked, never clears them, so a part cannot be freer than what holds it.
void applyMarks(FieldRow& row, const AttributeList& attributes, const FieldContext& context,
                const Object& target) {
    if (auto* h = findAttribute<HeaderAttribute>(attributes)) row.header = h->text;
    // A row that is read-only through its parent keeps the parent's reason.
    if (std::string why = readOnlyWhy(attributes, context.held); !why.empty() && !row.readOnly) {
        row.readOnly = true;
        row.readOnlyWhy = why;
    }
    for (auto& a : attributes) {
        if (a->marksLockable()) row.lockable = true;
        float low = 0, high = 0;
        if (row.type.kind == ValueKind::Vec2 && a->minMaxLimits(low, high)) {
            row.minMax = true;
            row.low = low;
            row.high = high;
        }
    }
    // Shares low and high with the pair above without a clash: that one needs a Vec2, this one an
    // Int or a Float. On other kinds the range is ignored.
    if (auto* range = findAttribute<InspectorRange>(attributes);
        range && (row.type.kind == ValueKind::Int || row.type.kind == ValueKind::Float)) {
        row.hasRange = true;
        row.low = range->min;
        row.high = range->max;
    }
    // The query is optional, and calling an empty std::function throws, hence the test before the
    // call.
    if (context.locked && context.locked(target, row.path)) row.locked = true;
}

// Builds one row and, through recursion, the rows below it. `parent` is null for a top-level
// member; for the rest it is the row still being filled in by the caller.
FieldRow makeRow(std::string label, std::string path, const ValueType& type, Value value,
                 const AttributeList& attributes, const FieldContext& context, const Object& target,
                 const FieldRow* parent) {
    FieldRow row;
    row.label = std::move(label);
    row.path = std::move(path);
    row.type = type;
    row.value = std::move(value);
    if (parent) {
        // What holds the field decides for its parts too.
        row.readOnly = parent->readOnly;
        row.readOnlyWhy = parent->readOnlyWhy;
        row.locked = parent->locked;
    }
    // Has to run after the parent's state is copied in and before the children are made, since
    // they copy readOnly and locked from this row.
    applyMarks(row, attributes, context, target);

    auto addFields = [&](const TypeInfo& recordType, const std::function<Value(const FieldInfo&)>& get) {
        for (const FieldInfo* f : recordType.allFields()) {
            if (hidden(f->attributes)) continue;
            row.children.push_back(makeRow(f->name, join(row.path, f->name), f->type, get(*f), f->attributes,
                                           context, target, &row));
        }
    };
    // The declared type wins over the one the value carries. A record with neither gets a row
    // without children.
    if (auto* r = row.value.as<RecordValue>(); r && (type.type || r->type)) {
        const TypeInfo& recordType = type.type ? *type.type : *r->type;
        addFields(recordType, [&](const FieldInfo& f) {
            // A field the record does not hold still gets its row, with an empty value.
            const Value* v = r->find(f.name);
            return v ? *v : Value();
        });
    } else if (auto* s = row.value.as<SharedValue>(); s && s->pointer && s->type) {
        // These fields are read from the shared record itself through its pointer; a null pointer
        // leaves the row without children.
        void* pointer = s->pointer.get();
        addFields(*s->type, [&](const FieldInfo& f) { return f.get(pointer); });
    } else if (auto* items = row.value.as<std::vector<Value>>()) {
        ValueType element = type.element ? *type.element : ValueType{};
        // The label is for reading, the path for editing: the third item of "sounds" is labelled
        // "[2]" and has the path "sounds/2".
        for (size_t i = 0; i < items->size(); ++i) {
            std::string label = "[" + std::to_string(i) + "]";
            if (isListeners(type)) {
                FieldRow listener =
                    makeRow(label, join(row.path, std::to_string(i)), ValueType(ValueKind::String),
                            Value(describeListener((*items)[i])), noAttributes, context, target, &row);
                // Set after makeRow, so this reason replaces one inherited from the list.
                listener.readOnly = true;
                listener.readOnlyWhy = "wired in the scene file";
                row.children.push_back(std::move(listener));
                continue;
            }
            row.children.push_back(makeRow(label, join(row.path, std::to_string(i)), element, (*items)[i],
                                           noAttributes, context, target, &row));
        }
    }
    return row;
}

FieldRow propertyRow(const PropertyInfo& p, const Object& target, const FieldContext& context) {
    FieldRow row = makeRow(p.name, p.name, p.type, p.get(&target), p.attributes, context, target, nullptr);
    row.property = true;
    // A missing setter is the last reason given: one that came from the marks stays.
    if (!p.set && !row.readOnly) {
        row.readOnly = true;
        row.readOnlyWhy = "computed: it has no setter";
    }
    return row;
}

// Yields at least one part, so callers may read the first without a test: "" gives one empty part.
// For "stats/hp" the slash is at 5, so "stats" is cut out, start becomes 6, and "hp" is added
// before the return.
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        out.emplace_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return out;
        start = slash + 1;
    }
}

// Fits a value to a member's type, or returns nullopt. A type of kind None takes the value as it
// is, and enums are handled here: from an enumerator's name, another enum value or an int. A name
// needs t.type to be looked up.
std::optional<Value> convertTo(const Value& v, const ValueType& t) {
    if (t.kind == ValueKind::None) return v;
    if (t.kind != ValueKind::Enum) return convertValue(v, t);
    std::optional<int> number;
    if (auto* name = v.as<std::string>()) {
        if (t.type) number = t.type->enumValue(*name);
    } else if (auto* e = v.as<EnumValue>()) {
        number = e->value;
    } else if (auto* i = v.as<int>()) {
        number = *i;
    }
    if (!number) return std::nullopt;
    // With enumerators 0, 1 and 2 registered, the number 7 is refused; an enum with none
    // registered takes whatever number it is given.
    if (t.type && !t.type->enumerators.empty()) {
        bool named = false;
        for (auto& [n, value] : t.type->enumerators)
            named = named || value == *number;
        if (!named) return std::nullopt;
    }
    return Value(EnumValue{t.type, *number});
}

InspectorEdit checkLimits(const AttributeList& attributes, const ValueType& t, const Value& v) {
    if (std::string why; !withinInspectorLimits(attributes, v, why)) return InspectorEdit::refused(why);
    return {};
}

// The state of one editField call. It holds references only, so the target, segments, value and
// context must outlive it.
class Edit {
public:
    Edit(const Object& target, const std::vector<std::string>& segments, const Value& value,
         const FieldContext& context)
        : target_(target), segments_(segments), value_(value), context_(context) {}

    // Sets segments_[i..] inside `slot`, whose type and marks are given.
    InspectorEdit into(Value& slot, const ValueType& type, const AttributeList& attributes, size_t i,
                       const std::string& prefix) {
        // These three checks run again at each level on the way down, so a lock or a mark on
        // "stats" also refuses an edit of "stats/hp".
        if (hidden(attributes)) return InspectorEdit::refused("it is hidden from the inspector");
        if (std::string why = readOnlyWhy(attributes, context_.held); !why.empty())
            return InspectorEdit::refused("read-only: " + why);
        if (context_.locked && context_.locked(target_, prefix)) return InspectorEdit::refused("locked");
        // The path is used up, so `slot` is the part it names.
        if (i == segments_.size()) {
            if (isListeners(type)) return InspectorEdit::refused("its listeners are wired in the scene file");
            auto converted = convertTo(value_, type);
            if (!converted)
                return InspectorEdit::refused("expected " + type.describe() + ", got " +
                                              valueKindName(value_.kind()));
            // The limits are tested on the converted value, and the slot is assigned only
            // afterwards, so a refusal leaves it as it was.
            if (auto limits = checkLimits(attributes, type, *converted); !limits) return limits;
            slot = std::move(*converted);
            return {};
        }
        const std::string& part = segments_[i];
        std::string here = join(prefix, part);
        // The field needs both a registered description, for its type and marks, and a value in
        // the record. The recursion then writes straight into the record.
        if (auto* r = slot.as<RecordValue>()) {
            const TypeInfo* recordType = type.type ? type.type : r->type;
            const FieldInfo* f = recordType ? recordType->findField(part) : nullptr;
            Value* sub = r->find(part);
            if (!f || !sub) return InspectorEdit::refused(prefix + " has no field \"" + part + "\"");
            return into(*sub, f->type, f->attributes, i + 1, here);
        }
        if (auto* s = slot.as<SharedValue>()) {
            const FieldInfo* f = s->type ? s->type->findField(part) : nullptr;
            if (!s->pointer || !f) return InspectorEdit::refused(prefix + " has no field \"" + part + "\"");
            // Shared by reference: the record itself changes, for every holder.
            Value sub = f->get(s->pointer.get());
            // The new field is stored here, on the way back up, so the shared record has already
            // changed by the time editField sets the top member.
            auto result = into(sub, f->type, f->attributes, i + 1, here);
            if (result && !f->set(s->pointer.get(), sub))
                return InspectorEdit::refused("the value does not fit");
            return result;
        }
        if (auto* items = slot.as<std::vector<Value>>()) {
            if (isListeners(type)) return InspectorEdit::refused("its listeners are wired in the scene file");
            size_t index = 0;
            // The whole part must be a number: "2x" stops before the x, and an empty part or "-1"
            // does not parse. Index 3 in a list of three is refused too.
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            if (ec != std::errc() || end != part.data() + part.size() || index >= items->size())
                return InspectorEdit::refused(prefix + " has no item " + part);
            ValueType element = type.element ? *type.element : ValueType{};
            return into((*items)[index], element, noAttributes, i + 1, here);
        }
        // A plain value has nothing to step into, so "speed/x" on a number ends here.
        return InspectorEdit::refused(prefix + " has no part \"" + part + "\"");
    }

private:
    const Object& target_;
    const std::vector<std::string>& segments_;
    const Value& value_;
    const FieldContext& context_;
};

} // namespace

std::vector<FieldRow> fieldRows(const Object& target, const FieldContext& context) {
    std::vector<FieldRow> out;
    const TypeInfo* type = typeOf(target);
    if (!type) return out;
    for (const FieldInfo* f : type->allFields()) {
        if (hidden(f->attributes)) continue;
        out.push_back(
            makeRow(f->name, f->name, f->type, f->get(&target), f->attributes, context, target, nullptr));
    }
    return out;
}

std::vector<FieldRow> propertyRows(const Object& target, const FieldContext& context,
                                   const TypeInfo* except) {
    std::vector<FieldRow> out;
    const TypeInfo* type = typeOf(target);
    // Goes from the object's own type up through its bases. `except` skips only what that one type
    // declares; its bases are still visited, and an unregistered target yields no rows.
    for (const TypeInfo* t = type; t; t = t->base) {
        if (t == except) continue;
        for (auto& p : t->properties)
            if (!hidden(p.attributes)) out.push_back(propertyRow(p, target, context));
    }
    return out;
}

// Rows follow the order of `names`. A field is preferred to a property of the same name, and a
// name that is neither is skipped silently.
std::vector<FieldRow> memberRows(const Object& target, const std::vector<std::string>& names,
                                 const FieldContext& context) {
    std::vector<FieldRow> out;
    const TypeInfo* type = typeOf(target);
    if (!type) return out;
    for (auto& name : names) {
        if (const FieldInfo* f = type->findField(name))
            out.push_back(
                makeRow(f->name, f->name, f->type, f->get(&target), f->attributes, context, target, nullptr));
        else if (const PropertyInfo* p = type->findProperty(name))
            out.push_back(propertyRow(*p, target, context));
    }
    return out;
}

// For "stats/hp" the first part picks the member "stats" and its value is read into `top`. The
// walk starts at index 1, finds "hp" and replaces it, then the whole of `top` is set back. After a
// refusal the top member's set is not called.
InspectorEdit editField(Object& target, std::string_view path, const Value& value,
                        const FieldContext& context) {
    const TypeInfo* type = typeOf(target);
    if (!type) return InspectorEdit::refused("its type is not registered");
    std::vector<std::string> segments = split(path);
    void* self = &target;
    Edit edit(target, segments, value, context);
    if (const FieldInfo* f = type->findField(segments[0])) {
        Value top = f->get(self);
        auto result = edit.into(top, f->type, f->attributes, 1, f->name);
        if (result && !f->set(self, top))
            return InspectorEdit::refused("the value does not fit " + f->type.describe());
        return result;
    }
    if (const PropertyInfo* p = type->findProperty(segments[0])) {
        if (!p->set) return InspectorEdit::refused("read-only: computed, it has no setter");
        Value top = p->get(self);
        auto result = edit.into(top, p->type, p->attributes, 1, p->name);
        if (!result) return result;
        // A property's setter may run the object's own code and throw; a std::exception becomes a
        // refusal with its text, anything else passes through.
        try {
            if (!p->set(self, top))
                return InspectorEdit::refused("the value does not fit " + p->type.describe());
        } catch (const std::exception& e) {
            return InspectorEdit::refused(std::string("the setter refused it: ") + e.what());
        }
        return result;
    }
    return InspectorEdit::refused(type->name + " has no field \"" + segments[0] + "\"");
}

// A component named by its object and type reads like "Gate.Door.open()", a game object like
// "Gate.open()". A value that is not a record is shown by its toString.
std::string describeListener(const Value& listener) {
    auto* r = listener.as<RecordValue>();
    if (!r) return listener.toString();
    const Value* target = r->find("target");
    const Value* method = r->find("method");
    const Value* argument = r->find("argument");
    std::string who = "(gone)";
    // A missing or null target keeps "(gone)", so the listener still gets a description.
    if (Object* o = target ? target->object() : nullptr) {
        if (auto* c = dynamic_cast<Component*>(o))
            who = c->gameObject().name() + "." + (c->type() ? c->type()->name : "?");
        else if (auto* go = dynamic_cast<GameObject*>(o))
            who = go->name();
    }
    std::string call =
        who + "." + (method && method->as<std::string>() ? *method->as<std::string>() : "?") + "(";
    if (argument && !argument->isNone()) call += argument->toString();
    return call + ")";
}

} // namespace peel
