/*
 * Animates a texture strip by shifting the material's texture offset from a routine. Enabling
 * looks up the renderer and starts the routine, disabling stops it, and the current frame lives in
 * the component so that the strip resumes where it stopped.
 */
#include "kit/behaviours/material_offset_animator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void MaterialOffsetAnimator::onEnable() {
    renderer = Ref<Renderer>(gameObject().getComponent<Renderer>());
    startRoutine(animate());
}

void MaterialOffsetAnimator::onDisable() {
    // The loop in animate() never ends by itself; without this stop, each enable would add another
    // routine advancing the same frame counter.
    stopAllRoutines();
}

// Shows the current frame, waits, then advances. Because the advance comes after the wait, a frame
// interrupted by a disable is shown again from its beginning on the next enable.
Routine MaterialOffsetAnimator::animate() {
    while (true) {
        // A strip needs at least one frame; fewer is read as one.
        int frames = std::max(Frames, 1);
        if (Renderer* r = renderer.get())
            if (auto m = r->material()) {
                Vec2 axis = Axis == OffsetAxis::X ? Vec2(1, 0) : Vec2(0, 1);
                // The offset is the frame's fraction of the strip: frame 3 of 5 along Y gives (0,
                // 0.6). The casts matter, as integer division would give 0 for every frame below
                // the count.
                m->setTextureOffset("_MainTex", axis * (float(currentFrame) / float(frames)));
            }
        // The fields are read anew on each pass, so changes to Frames, Framerate or Axis take
        // effect while the animation runs.
        co_await WaitRealSeconds{Framerate};
        // Wraps to the first frame after the last: with 5 frames, 4 becomes 0. The count is at
        // least 1, so the remainder is always defined.
        currentFrame = (currentFrame + 1) % frames;
    }
}

PEEL_REFLECT(MaterialOffsetAnimator::OffsetAxis, "MaterialOffsetAnimator.OffsetAxis") {
    type.doc("Along which texture axis the frames of the strip lie.");
    type.enumerator("X", MaterialOffsetAnimator::OffsetAxis::X)
        .enumerator("Y", MaterialOffsetAnimator::OffsetAxis::Y);
}

PEEL_REFLECT(MaterialOffsetAnimator, "MaterialOffsetAnimator") {
    type.doc("Steps \"_MainTex\" of the renderer's own material through the frames of a strip, one frame "
             "every Framerate seconds of real time, while enabled.");
    type.base<Component>()
        .field("Frames", &MaterialOffsetAnimator::Frames)
        .doc("Number of frames in the texture strip.")
        .field("Framerate", &MaterialOffsetAnimator::Framerate)
        .doc("Seconds each frame is shown (real time).")
        .field("Axis", &MaterialOffsetAnimator::Axis)
        .doc("Direction of the strip.")
        .property("currentFrame", &MaterialOffsetAnimator::frame)
        .doc("Frame shown now; kept across disable and enable.");
}

} // namespace peel
