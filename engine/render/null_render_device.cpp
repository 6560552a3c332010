/*
 * Counts and optionally records blits without drawing, and forwards free blit calls to the current
 * engine's device, doing nothing without one.
 */
#include "engine/core/engine.h"
#include "engine/render/render_device.h"

namespace peel {

void NullRenderDevice::blit(const Texture* source, RenderTexture* target, const Material* material) {
    ++blitCount;
    if (target && !target->isCreated()) target->create();
    // Stores the material's state at the call; null becomes a default material.
    if (recordBlits) blits.push_back({source, target, material ? *material : Material()});
}

namespace graphics {
RenderDevice* device() {
    Engine* e = Engine::current();
    return e ? e->find<RenderDevice>() : nullptr;
}
void blit(const Texture* source, RenderTexture* target, const Material* material) {
    if (RenderDevice* d = device()) d->blit(source, target, material);
}
} // namespace graphics

} // namespace peel
