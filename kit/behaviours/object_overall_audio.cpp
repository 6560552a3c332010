/*
 * Plays numbered sounds through one AudioSource, which awake finds or adds. PlaySound checks the
 * number, then the clip list, and only then sets the pitch and picks a clip. A bad number or an
 * empty variant logs a warning and plays nothing.
 */
#include "kit/behaviours/object_overall_audio.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectOverallAudio::awake() {
    AudioSource* s = gameObject().getComponent<AudioSource>();
    if (!s) s = &gameObject().addComponent<AudioSource>();
    source = Ref<AudioSource>(s);
    // This comes after source is set, because PlaySound returns silently without one. The empty
    // test avoids a warning when there is no variant 0.
    if (PlayOnAwake && !SoundVariants.empty()) PlaySound(0);
}

void ObjectOverallAudio::PlaySound(int index) {
    AudioSource* s = source.get();
    if (!s) return;
    if (index < 0 || index >= int(SoundVariants.size())) {
        logWarning(cat("ObjectOverallAudio on ", gameObject().name(), ": no sound variant ", index));
        return;
    }
    const SoundVariant& v = SoundVariants[size_t(index)];
    if (v.clips.empty()) {
        logWarning(
            cat("ObjectOverallAudio on ", gameObject().name(), ": sound variant ", index, " has no clips"));
        return;
    }
    // Slow motion lowers the pitch.
    s->pitch = engine().time().timeScale;
    // The pick indexes clips directly, so this relies on range leaving out its upper bound: 3
    // clips need 0, 1 or 2. The empty check above guarantees at least one clip.
    int pick = engine().looksRandom().range(0, v.Length());
    s->playOneShot(v.clips[size_t(pick)]);
}

PEEL_REFLECT(ObjectOverallAudio::SoundVariant, "ObjectOverallAudio.SoundVariant") {
    type.doc("One numbered sound: clips picked from at random.");
    type.field("clips", &ObjectOverallAudio::SoundVariant::clips)
        .doc("The clips one of which plays.")
        .property("Length", &ObjectOverallAudio::SoundVariant::Length)
        .doc("Number of clips.");
}

PEEL_REFLECT(ObjectOverallAudio, "ObjectOverallAudio") {
    type.doc("Numbered sound variants; PlaySound(i) plays a random clip of variant i as a one-shot, pitched "
             "by the time scale.");
    type.base<Component>()
        .field("PlayOnAwake", &ObjectOverallAudio::PlayOnAwake)
        .doc("Play variant 0 at creation.")
        .field("SoundVariants", &ObjectOverallAudio::SoundVariants)
        .doc("Numbered sounds.")
        .operation("PlaySound", &ObjectOverallAudio::PlaySound)
        .doc("Plays a random clip of the variant with this number as a one-shot.");
}

} // namespace peel
