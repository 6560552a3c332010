#pragma once
#include <memory>

#include "engine/render/render_device.h"
#include "engine/render/video.h"

namespace peel {

class Engine;

// The platform's screen as a render device: an SDL window with its GL
// context on the desktop, the page's canvas with WebGL 2 in the browser.
// Whatever the device needs besides itself (the window) is handed to
// engine.own, so it outlives the render stage. Null, with the reason logged
// as an error, when there is no screen to open.
std::unique_ptr<RenderDevice> openDisplay(Engine& engine, const VideoOptions& options);

} // namespace peel
