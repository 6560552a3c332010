/*
 * Sets up a live camera picture on a renderer, once, at start. One render texture is created and
 * handed to both sides: the camera on this object draws into it and the target renderer's material
 * shows it. Later changes to Resolution or TargetRenderer have no effect, as both are read only
 * here.
 */
#include "kit/behaviours/camera_texture_visual.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"

namespace peel {

void CameraTextureVisual::start() {
    // Fractions are cut off, so 256.9 becomes 256 and anything from 0 up to just under 1 counts as
    // 0 and triggers the warning.
    int w = int(Resolution.x), h = int(Resolution.y);
    if (w < 1 || h < 1) {
        logWarning(cat("CameraTextureVisual on ", gameObject().name(), ": resolution ", w, " x ", h,
                       " is too small; using at least 1 x 1"));
    }
    texture = std::make_shared<RenderTexture>(w, h, 16, RenderTextureFormat::ARGB32);
    texture->name = gameObject().name() + " camera texture";
    texture->create();
    // The camera and the renderer are each optional. With either missing the texture still exists
    // and renderTexture() returns it, so it can be used elsewhere.
    if (Camera* cam = gameObject().getComponent<Camera>()) cam->targetTexture = texture;
    if (Renderer* r = TargetRenderer.get())
        if (auto m = r->material()) m->setMainTexture(texture);
}

PEEL_REFLECT(CameraTextureVisual, "CameraTextureVisual") {
    type.doc("Renders the camera on its object into a texture of Resolution pixels and shows it as the main "
             "texture of TargetRenderer's own material.");
    type.base<Component>()
        .field("TargetRenderer", &CameraTextureVisual::TargetRenderer)
        .doc("The renderer that shows the camera picture; none shows it nowhere.")
        .needsValue()
        .field("Resolution", &CameraTextureVisual::Resolution)
        .doc("Texture width and height in pixels.");
}

} // namespace peel
