/*
 * Forwards level starts, failures and completions to the analytics service, which is looked up for
 * each report; without one the report is dropped. The first component to awake becomes Instance
 * and keeps its object across scene loads, while a later one initialises analytics once more and
 * destroys its own object.
 */
#include "game/services/ga_script.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/analytics.h"

namespace peel {

Ref<GAScript> GAScript::Instance;

namespace {
void report(Engine& engine, Analytics::Status status, const std::string& label) {
    if (auto* analytics = engine.find<Analytics>()) analytics->progression(status, label);
}
} // namespace

void GAScript::awake() {
    Analytics* analytics = engine().find<Analytics>();
    // A reference to a destroyed component tests false, so the next one to awake takes its place.
    if (Instance && Instance.get() != this) {
        // Initialised before the object goes: destroying it ends this component.
        if (analytics) analytics->initialize();
        scene().destroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().dontDestroyOnLoad(gameObject());
    if (analytics) analytics->initialize();
}

void GAScript::LevelStart(std::string levelname) {
    report(engine(), Analytics::Status::Start, levelname);
}
void GAScript::LevelFail(std::string levelname) {
    report(engine(), Analytics::Status::Fail, levelname);
}
void GAScript::LevelCompleted(std::string levelname) {
    report(engine(), Analytics::Status::Complete, levelname);
}

PEEL_REFLECT(GAScript, "GAScript") {
    type.base<Component>()
        .operation("LevelStart", &GAScript::LevelStart)
        .operation("LevelFail", &GAScript::LevelFail)
        .operation("LevelCompleted", &GAScript::LevelCompleted);
}

} // namespace peel
