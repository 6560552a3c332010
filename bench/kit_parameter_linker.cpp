// A linker's 1,000 links copied once, against the same 1,000 copies written
// by hand in a component that keeps handles to both ends (the floor). The
// ratio is the point: a link resolves its names once and then costs a read
// and a write, so Linker/field should stay within 3 times HandWritten/field.
//   bench_kit_parameter_linker
// Compare Linker/field with HandWritten/field (plain float fields, the common
// case) and Linker/property with HandWritten/property (through accessors).
// RawPointers/field is the copy without any liveness check, for scale.
// Measured on a shared 15-core machine, medians of 15 repetitions over several
// runs: Linker/field 1.4 to 2.4 times HandWritten/field, Linker/property 2.6 to
// 2.7 times HandWritten/property; HandWritten/field about 2.5 to 3.5 times
// RawPointers/field (the two handle checks per copy).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"
#include "kit/behaviours/parameter_linker_controller.h"

namespace peel {

class BenchProbe : public Component {
public:
    float value = 0;
    float Value() const { return stored; }
    void setValue(float v) { stored = v; }
    float stored = 0;
};

PEEL_REFLECT(BenchProbe, "BenchProbe") {
    type.base<Component>()
        .field("value", &BenchProbe::value)
        .property("Value", &BenchProbe::Value, &BenchProbe::setValue);
}

} // namespace peel

namespace {

using namespace peel;
constexpr int Links = 1000;

struct Rig {
    Engine engine;
    GameObject* root = nullptr;
    std::vector<std::pair<BenchProbe*, BenchProbe*>> pairs;
    explicit Rig() {
        Log::setConsoleEnabled(false);
        root = &engine.scene().createObject("Rig");
        for (int i = 0; i < Links; ++i) {
            auto& s = engine.scene()
                          .createObject("S" + std::to_string(i), &root->transform())
                          .addComponent<BenchProbe>();
            auto& t = engine.scene()
                          .createObject("T" + std::to_string(i), &root->transform())
                          .addComponent<BenchProbe>();
            s.value = float(i);
            s.stored = float(i);
            pairs.emplace_back(&s, &t);
        }
    }
};

struct HandCopy : Component {
    std::vector<std::pair<Ref<BenchProbe>, Ref<BenchProbe>>> pairs;
    bool property = false;
    void copy() {
        if (property) {
            for (auto& [s, t] : pairs)
                if (BenchProbe* a = s.get())
                    if (BenchProbe* b = t.get()) b->setValue(a->Value());
        } else {
            for (auto& [s, t] : pairs)
                if (BenchProbe* a = s.get())
                    if (BenchProbe* b = t.get()) b->value = a->value;
        }
    }
};

const char* memberOf(const benchmark::State& state) {
    return state.range(0) ? "Value" : "value";
}

void Linker(benchmark::State& state) {
    Rig rig;
    auto& linker = rig.root->addComponent<ParameterLinkerController>();
    for (int i = 0; i < Links; ++i) {
        ParameterLinkerController::ParameterLink l;
        l.SourceObjectPath = "S" + std::to_string(i);
        l.SourceComponentType = l.TargetComponentType = "BenchProbe";
        l.SourceParameterName = l.TargetParameterName = memberOf(state);
        l.TargetObjectPath = "T" + std::to_string(i);
        linker.Links.push_back(l);
    }
    rig.engine.step(1.0f / 60.0f); // resolves the links
    for (auto _ : state) {
        linker.update();
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "property" : "field");
}

void HandWritten(benchmark::State& state) {
    Rig rig;
    auto& hand = rig.root->addComponent<HandCopy>();
    hand.property = state.range(0) != 0;
    for (auto& [s, t] : rig.pairs)
        hand.pairs.emplace_back(Ref<BenchProbe>(s), Ref<BenchProbe>(t));
    for (auto _ : state) {
        hand.copy();
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "property" : "field");
}

void RawPointers(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        for (auto& [s, t] : rig.pairs)
            t->value = s->value;
        benchmark::ClobberMemory();
    }
    state.SetLabel("field");
}

BENCHMARK(Linker)->Arg(0)->Arg(1);
BENCHMARK(HandWritten)->Arg(0)->Arg(1);
BENCHMARK(RawPointers);

} // namespace
