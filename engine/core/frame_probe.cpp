/*
 * Maps each frame phase to a fixed label; the switch has no default, so a compiler can warn when a
 * new phase lacks one, and values outside the enum give "?".
 */
#include "engine/core/frame_probe.h"

namespace peel {

const char* framePhaseName(FramePhase phase) {
    switch (phase) {
    case FramePhase::Input:
        return "input";
    case FramePhase::FixedSteps:
        return "fixed steps";
    case FramePhase::Physics:
        return "physics";
    case FramePhase::Update:
        return "update";
    case FramePhase::Late:
        return "late";
    case FramePhase::Render:
        return "render";
    case FramePhase::End:
        return "end";
    }
    return "?";
}

} // namespace peel
