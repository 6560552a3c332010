#pragma once
#include "engine/reflect/type_registry.h"

namespace peel {

// Marks for the inspector, carried by the registry next to the fields they
// mark. Running code never reads them.

// Shown but not edited; RuntimeReadOnly marks values set before play and
// changed by code while running.
class ReadOnlyField : public FieldAttribute {
public:
    explicit ReadOnlyField(bool runtimeReadOnly) : RuntimeReadOnly(runtimeReadOnly) {}
    bool marksReadOnly() const override { return true; }
    bool editableBeforePlay() const override { return RuntimeReadOnly; }
    std::string describe() const override {
        return RuntimeReadOnly ? "ReadOnlyField(true)" : "ReadOnlyField(false)";
    }
    bool RuntimeReadOnly;
};

class LockableField : public FieldAttribute {
public:
    bool marksLockable() const override { return true; }
    std::string describe() const override { return "LockableField"; }
};

// A rotation field.
class QuaternionField : public FieldAttribute {
public:
    std::string describe() const override { return "QuaternionField"; }
};

// A two-component vector holding (minimum, maximum), edited within the limits.
class MinMaxField : public FieldAttribute {
public:
    MinMaxField(int min, int max) : MinLimit(float(min)), MaxLimit(float(max)) {}
    bool minMaxLimits(float& low, float& high) const override {
        low = MinLimit;
        high = MaxLimit;
        return true;
    }
    std::string describe() const override {
        return "MinMaxField(" + std::to_string(int(MinLimit)) + ", " + std::to_string(int(MaxLimit)) + ")";
    }
    float MinLimit = 0;
    float MaxLimit = 1;
};

} // namespace peel
