#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"

namespace peel {

// Copies values between members of components (or animator parameters)
// named by text, every frame, converting each to the target's type. Names
// are resolved when the linker starts and whenever its object is re-parented;
// the per-frame work of a link is one read and one write.
class ParameterLinkerController : public Component {
public:
    struct ParameterLink {
        enum class EntryPointMode { ThisTransform = 0, CustomEntryPoint = 1 };
        enum class AnimatorParameterType { None = 0, Boolean = 1, Integer = 2, Float = 3 };
        static constexpr const char* FloatToStringFormat = "0.00";

    private:
        // The resolved ends come first, so that the per-frame copy reads one
        // compact run of memory.
        //
        // One end of a link as resolved: the holder (a live object, or a
        // record or value held here), the final member, or an animator
        // parameter by position. Copying a link copies only its names; the
        // copy resolves afresh.
        struct Side {
            Side() = default;
            Side(const Side&) {}
            Side& operator=(const Side&) {
                clear();
                reported = false;
                return *this;
            }

            // What every copy reads comes first.
            Ref<Object> object;   // an object holder (or the animator), checked every frame
            void* self = nullptr; // the holder when it is not an object
            // A plain bool, int or float member: the field itself, or the
            // property's direct access; plainKind says which type.
            void* plainAddress = nullptr;
            const PropertyInfo::PlainAccess* plainProperty = nullptr;
            ValueKind plainKind = ValueKind::None;
            AnimatorParameterType kind = AnimatorParameterType::None;
            int parameter = -1;
            const FieldInfo* field = nullptr;
            const PropertyInfo* property = nullptr;
            std::shared_ptr<void> kept; // a shared record or asset, or the copy a chain reached
            bool reported = false;      // that it resolves to nothing, logged once for the link's life

            void clear();
            // The holder now; null when there is none or its object is gone.
            void* holder() const;
            Value read(void* holder) const;
            // Plain members only: a value of the plainKind's type.
            void readPlain(void* holder, void* out) const;
            void writePlain(void* holder, const void* in) const;
            void write(void* holder, const Value& value) const;
        };

        static void resolve(Side& side, Transform* start, const std::string& path, const std::string& type,
                            const std::string& parameter);
        static void GetAnimatorParameterType(Side& side, Component* component, const std::string& name);
        static void GetNestedParameter(Side& side, Value holder, const std::string& path);

        Side source;
        Side target;

    public:
        std::string name; // the designer's label
        std::string SourceObjectPath;
        std::string SourceComponentType;
        std::string SourceParameterName;
        EntryPointMode SourceEntryPoint = EntryPointMode::ThisTransform;
        std::string TargetObjectPath;
        std::string TargetComponentType;
        std::string TargetParameterName;
        EntryPointMode TargetEntryPoint = EntryPointMode::ThisTransform;

        // Resolves both sides: paths from these starts, then component types,
        // then animator parameters or member chains.
        void Init(Transform* thisTransform, Transform* customEntryPoint);
        // As Init, but for its names alone: what on each side resolves to
        // nothing (or cannot be converted), for `peelrun check` at `member`.
        void checkNames(Transform* thisTransform, Transform* customEntryPoint, const Object& owner,
                        const std::string& member, CheckReport& report) const;
        // Copies the source value into the target once.
        void Update();

        AnimatorParameterType SourceAnimatorParameterType() const { return source.kind; }
        AnimatorParameterType TargetAnimatorParameterType() const { return target.kind; }
    };

    Ref<Component> CustomEntryComponent;
    std::string CustomEntryParameter;
    std::vector<ParameterLink> Links;

    Transform* customEntry() const { return customEntryPoint.get(); }

    // What every link names, resolved on the scene as built (`peelrun check`).
    void checkNames(CheckReport& report);

    void start() override;
    void onTransformParentChanged() override;
    void update() override;

private:
    void findCustomEntryPoint();
    // The entry point's component as CustomEntryParameter names it; null (and
    // what is wrong in `why`) when it names nothing that holds one.
    Component* customEntryHolder(std::string& why) const;

    void initLinks();

    Ref<Transform> customEntryPoint;
};

} // namespace peel
