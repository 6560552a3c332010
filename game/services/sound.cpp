/*
 * Describes the Sound record to the reflection system, field by field; nothing is played or
 * created here. `source` is the one field registered as read-only, since it is filled at run time.
 */
#include "game/services/sound.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

PEEL_REFLECT(Sound, "Sound") {
    // By the spread described below, the default volume of 0.75 with a variance of 0.1 gives plays
    // between about 0.71 and 0.79, as 5 % of 0.75 is 0.0375.
    type.doc("One entry of the sound catalogue, addressed by its name.");
    type.field("name", &Sound::name)
        .doc("Key by which callers address the sound; compared exactly (ordinal, case-sensitive).")
        .field("clip", &Sound::clip)
        .doc("The sound data.")
        .field("volume", &Sound::volume)
        .doc("Base volume, 0 to 1.")
        .field("volumeVariance", &Sound::volumeVariance)
        .doc("Relative spread of the volume per play (0.1 means up to ±5 %).")
        .field("pitch", &Sound::pitch)
        .doc("Base pitch.")
        .field("pitchVariance", &Sound::pitchVariance)
        .doc("Relative spread of the pitch per play.")
        .field("loop", &Sound::loop)
        .doc("Copied to the audio source at creation.")
        .field("mixerGroup", &Sound::mixerGroup)
        .doc("Kept with the record; routing uses the manager's group (see below), not this one.")
        .field("source", &Sound::source, ReadOnlyField(true))
        .doc("Run-time only: the audio source created for this record; not edited by the designer.");
}

} // namespace peel
