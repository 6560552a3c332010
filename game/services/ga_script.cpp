/*
 * Forwards level starts, failures and completions to the engine's analytics service under the
 * level name the caller passes. The first component to wake claims Instance and keeps its object
 * across scene loads, while a later one destroys its own object. Both paths initialize the service
 * when there is one.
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
    // Without an analytics service the report is dropped silently, so callers need no check of
    // their own.
    if (auto* analytics = engine.find<Analytics>()) analytics->progression(status, label);
}
} // namespace

void GAScript::awake() {
    Analytics* analytics = engine().find<Analytics>();
    if (Instance && Instance.get() != this) {
        // Initialised before the object goes: destroying it ends this component.
        if (analytics) analytics->initialize();
        // The component is gone once this call returns, so nothing after it may touch a member;
        // the return below also keeps the duplicate from claiming Instance.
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
    type.doc("Reports the player's progression to the analytics service. Lives from the first scene that "
             "holds one to the end of the game; copies in later scenes remove their object at once.");
    type.base<Component>()
        .operation("LevelStart", &GAScript::LevelStart)
        .doc("Reports the start of the current level to the analytics service.")
        .operation("LevelFail", &GAScript::LevelFail)
        .doc("Reports that the current level was lost.")
        .operation("LevelCompleted", &GAScript::LevelCompleted)
        .doc("Reports that the current level was won.");
}

} // namespace peel
