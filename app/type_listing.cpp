#include "app/type_listing.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"

namespace peel::app {
namespace {

using json = nlohmann::ordered_json;

// Floats as a designer wrote them (0.02, not 0.0199999996).
double shortFloat(float v) {
    if (!std::isfinite(v)) return 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", double(v));
    return std::strtod(text, nullptr);
}

json floats(std::initializer_list<float> values) {
    json a = json::array();
    for (float v : values)
        a.push_back(shortFloat(v));
    return a;
}

// A value in the form a scene file gives it.
json toJson(const Value& v) {
    switch (v.kind()) {
    case ValueKind::None:
        return nullptr;
    case ValueKind::Bool:
        return *v.as<bool>();
    case ValueKind::Int:
        return *v.as<int>();
    case ValueKind::Float:
        return shortFloat(*v.as<float>());
    case ValueKind::String:
        return *v.as<std::string>();
    case ValueKind::Vec2: {
        auto x = *v.as<Vec2>();
        return floats({x.x, x.y});
    }
    case ValueKind::Vec3: {
        auto x = *v.as<Vec3>();
        return floats({x.x, x.y, x.z});
    }
    case ValueKind::Vec4: {
        auto x = *v.as<Vec4>();
        return floats({x.x, x.y, x.z, x.w});
    }
    case ValueKind::Quat: {
        auto x = *v.as<Quat>();
        return floats({x.x, x.y, x.z, x.w});
    }
    case ValueKind::Color: {
        auto x = *v.as<Color>();
        return floats({x.r, x.g, x.b, x.a});
    }
    case ValueKind::Object:
        return nullptr; // a fresh component refers to nothing
    case ValueKind::Asset: {
        auto& a = *v.as<std::shared_ptr<Asset>>();
        if (!a || a->path.empty()) return nullptr;
        return json{{"asset", a->path}};
    }
    case ValueKind::Enum: {
        const EnumValue& e = *v.as<EnumValue>();
        if (e.type)
            for (auto& [name, value] : e.type->enumerators)
                if (value == e.value) return name;
        return e.value;
    }
    case ValueKind::List: {
        json a = json::array();
        for (auto& item : *v.as<std::vector<Value>>())
            a.push_back(toJson(item));
        return a;
    }
    case ValueKind::Shared: {
        const SharedValue& s = *v.as<SharedValue>();
        if (!s.pointer || !s.type) return nullptr;
        json o = json::object();
        for (const FieldInfo* f : s.type->allFields())
            o[f->name] = toJson(f->get(s.pointer.get()));
        return o;
    }
    case ValueKind::Record: {
        json o = json::object();
        for (auto& [name, field] : v.as<RecordValue>()->fields)
            o[name] = toJson(field);
        return o;
    }
    }
    return nullptr;
}

std::string kindOf(const TypeInfo& t) {
    if (t.category == TypeInfo::Category::Enum) return "enumeration";
    if (t.isComponent) return t.createComponent ? "component" : "component base";
    if (t.isAsset) return "asset";
    if (t.category == TypeInfo::Category::Object) return "object";
    return "record";
}

// A fresh instance to read defaults from: a component made outside any scene,
// or a record; null for types that cannot be made.
struct Sample {
    std::unique_ptr<Component> component;
    std::shared_ptr<void> record;
    const void* self() const {
        if (component) return static_cast<const void*>(static_cast<const Object*>(component.get()));
        return record.get();
    }
};

Sample sampleOf(const TypeInfo& t) {
    Sample s;
    if (t.isComponent && t.createComponent)
        s.component = makeComponent(t);
    else if (t.category == TypeInfo::Category::Record && t.createShared && !t.isAsset)
        s.record = t.createShared();
    return s;
}

json describeType(const TypeInfo& t) {
    json out;
    out["name"] = t.name;
    out["kind"] = kindOf(t);
    if (t.base) out["base"] = t.base->name;
    if (!t.doc.empty()) out["description"] = t.doc;
    Sample sample = sampleOf(t);
    json fields = json::array(), events = json::array();
    for (const FieldInfo& f : t.fields) {
        json attributes = json::array();
        for (auto& a : f.attributes)
            attributes.push_back(a->describe());
        if (f.isEvent) {
            json args = json::array();
            for (auto& a : f.eventArguments)
                args.push_back(a.describe());
            json e{{"name", f.name}, {"arguments", args}};
            if (!f.doc.empty()) e["description"] = f.doc;
            if (!f.isPublic) e["private"] = true;
            if (!attributes.empty()) e["attributes"] = attributes;
            events.push_back(e);
            continue;
        }
        json field{{"name", f.name}, {"type", f.type.describe()}};
        if (!f.doc.empty()) field["description"] = f.doc;
        if (sample.self()) field["default"] = toJson(f.get(sample.self()));
        if (!f.isPublic) field["private"] = true;
        if (!attributes.empty()) field["attributes"] = attributes;
        fields.push_back(field);
    }
    if (!fields.empty()) out["fields"] = fields;
    if (!events.empty()) out["events"] = events;
    json properties = json::array();
    for (const PropertyInfo& p : t.properties) {
        json property{{"name", p.name}, {"type", p.type.describe()}, {"writable", bool(p.set)}};
        if (!p.doc.empty()) property["description"] = p.doc;
        properties.push_back(property);
    }
    if (!properties.empty()) out["properties"] = properties;
    json operations = json::array();
    for (const OperationInfo& op : t.operations) {
        json params = json::array();
        for (auto& p : op.parameters)
            params.push_back(p.describe());
        json operation{{"name", op.name}, {"parameters", params}};
        if (!op.doc.empty()) operation["description"] = op.doc;
        if (op.result) operation["result"] = op.result->describe();
        operations.push_back(operation);
    }
    if (!operations.empty()) out["operations"] = operations;
    if (!t.enumerators.empty()) {
        json values = json::array();
        for (auto& [name, value] : t.enumerators)
            values.push_back({{"name", name}, {"value", value}});
        out["enumerators"] = values;
    }
    return out;
}

json describeAll() {
    json types = json::array();
    for (const TypeInfo* t : TypeRegistry::all())
        types.push_back(describeType(*t));
    return json{{"types", types}};
}

// Markdown -------------------------------------------------------------------

std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    return out;
}

std::string code(const std::string& text) {
    return "`" + cell(text) + "`";
}

// A value on one line as a designer would type it: [0, 1, 0], 0.02, "text".
std::string inlineJson(const json& j) {
    if (j.is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", j.get<double>());
        return text;
    }
    if (j.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i)
            out += (i ? ", " : "") + inlineJson(j[i]);
        return out + "]";
    }
    if (j.is_object()) {
        std::string out = "{";
        bool first = true;
        for (auto& [key, value] : j.items()) {
            out += (first ? "" : ", ") + json(key).dump() + ": " + inlineJson(value);
            first = false;
        }
        return out + "}";
    }
    return j.dump();
}

std::string joinedStrings(const json& list, const char* separator = ", ") {
    std::string out;
    for (auto& item : list) {
        if (!out.empty()) out += separator;
        out += item.get<std::string>();
    }
    return out;
}

std::string notesOf(const json& member) {
    std::string notes;
    if (member.value("private", false)) notes = "private, stored";
    if (member.contains("attributes"))
        notes += (notes.empty() ? "" : "; ") + joinedStrings(member["attributes"], "; ");
    return notes;
}

std::string descriptionOf(const json& member) {
    return member.value("description", std::string());
}

// Heading anchors as Markdown renderers make them from "`Name`".
std::string anchor(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            out += char(std::tolower(c));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

void writeType(std::ostream& out, const json& t) {
    out << "### `" << t["name"].get<std::string>() << "`\n\n";
    out << t["kind"].get<std::string>();
    if (t.contains("base")) {
        std::string base = t["base"];
        out << " deriving from [`" << base << "`](#" << anchor(base) << ")";
    }
    out << "\n\n";
    if (t.contains("description")) out << t["description"].get<std::string>() << "\n\n";
    if (t.contains("fields")) {
        out << "| field | type | default | description | notes |\n| --- | --- | --- | --- | --- |\n";
        for (auto& f : t["fields"]) {
            std::string def = f.contains("default") ? code(inlineJson(f["default"])) : "";
            out << "| " << code(f["name"]) << " | " << cell(f["type"]) << " | " << def << " | "
                << cell(descriptionOf(f)) << " | " << cell(notesOf(f)) << " |\n";
        }
        out << "\n";
    }
    if (t.contains("events")) {
        out << "| event | arguments | description | notes |\n| --- | --- | --- | --- |\n";
        for (auto& e : t["events"]) {
            std::string args = e["arguments"].empty() ? "none" : joinedStrings(e["arguments"]);
            out << "| " << code(e["name"]) << " | " << cell(args) << " | " << cell(descriptionOf(e)) << " | "
                << cell(notesOf(e)) << " |\n";
        }
        out << "\n";
    }
    if (t.contains("properties")) {
        out << "| property | type | access | description |\n| --- | --- | --- | --- |\n";
        for (auto& p : t["properties"])
            out << "| " << code(p["name"]) << " | " << cell(p["type"]) << " | "
                << (p["writable"].get<bool>() ? "read, write" : "read") << " | " << cell(descriptionOf(p))
                << " |\n";
        out << "\n";
    }
    if (t.contains("operations")) {
        out << "| operation | parameters | result | description |\n| --- | --- | --- | --- |\n";
        for (auto& op : t["operations"]) {
            std::string params = op["parameters"].empty() ? "none" : joinedStrings(op["parameters"]);
            out << "| " << code(op["name"]) << " | " << cell(params) << " | "
                << cell(op.value("result", std::string())) << " | " << cell(descriptionOf(op)) << " |\n";
        }
        out << "\n";
    }
    if (t.contains("enumerators")) {
        out << "| value | number |\n| --- | --- |\n";
        for (auto& e : t["enumerators"])
            out << "| " << code(e["name"]) << " | " << e["value"].get<int>() << " |\n";
        out << "\n";
    }
}

void writeMarkdown(std::ostream& out, const json& all) {
    out << "# Components and types\n\n"
           "Every type a scene file can name, by that name, with what it is for: components with their "
           "fields\n"
           "(type, default value, what each does and in which unit, inspector attributes: `Range` is what\n"
           "the inspector and `peelrun check` accept, `NeedsValue` a field whose default leaves the\n"
           "component doing nothing), the events designers wire listeners to, their properties and their\n"
           "operations (the targets of event listeners and UI buttons); then records, enumerations, assets\n"
           "and the engine's value types. Members a type inherits are listed with its base. How files use\n"
           "these names is in [scene-format.md](scene-format.md).\n\n"
           "This page is generated: do not edit it, change the registrations (PEEL_REFLECT beside each "
           "class)\n"
           "and regenerate it from the root of the repository with\n\n"
           "    ./build/peelrun types > docs/components.md\n\n"
           "A test fails while it differs from what `peelrun types` prints. `peelrun types --json` prints "
           "the\n"
           "same listing as JSON for tools.\n\n";
    struct Section {
        const char* title;
        std::vector<std::string> kinds;
    };
    const Section sections[] = {{"Components", {"component"}},     {"Component bases", {"component base"}},
                                {"Scene objects", {"object"}},     {"Records", {"record"}},
                                {"Enumerations", {"enumeration"}}, {"Assets", {"asset"}}};
    auto inSection = [](const json& t, const Section& s) {
        for (auto& k : s.kinds)
            if (t["kind"] == k) return true;
        return false;
    };
    out << "## Contents\n\n";
    for (const Section& s : sections) {
        std::string names;
        for (auto& t : all["types"])
            if (inSection(t, s)) {
                std::string n = t["name"];
                names += (names.empty() ? "" : ", ") + std::string("[`") + n + "`](#" + anchor(n) + ")";
            }
        out << "- " << s.title << ": " << names << "\n";
    }
    out << "\n";
    for (const Section& s : sections) {
        out << "## " << s.title << "\n\n";
        for (auto& t : all["types"])
            if (inSection(t, s)) writeType(out, t);
    }
}

} // namespace

void writeTypeListing(std::ostream& out, bool asJson) {
    json all = describeAll();
    if (asJson)
        out << all.dump(2) << "\n";
    else
        writeMarkdown(out, all);
}

} // namespace peel::app
