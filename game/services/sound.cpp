/*
 * Registers the fields of a sound entry with the reflection system, under the names they have in
 * the struct.
 */
#include "game/services/sound.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

PEEL_REFLECT(Sound, "Sound") {
    // A new field of the struct needs its own line here to be known to reflection. source is
    // read-only because it is filled in at run time.
    type.field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("volumeVariance", &Sound::volumeVariance)
        .field("pitch", &Sound::pitch)
        .field("pitchVariance", &Sound::pitchVariance)
        .field("loop", &Sound::loop)
        .field("mixerGroup", &Sound::mixerGroup)
        .field("source", &Sound::source, ReadOnlyField(true));
}

} // namespace peel
