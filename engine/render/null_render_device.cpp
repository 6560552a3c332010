/*
 * Counts blits and, when asked, records them instead of drawing; the free functions forward to the
 * engine's device and do nothing without one.
 */
#include "engine/core/engine.h"
#include "engine/render/render_device.h"

namespace peel {

void NullRenderDevice::blit(const Texture* source, RenderTexture* target, const Material* material) {
    ++blitCount;
    if (target && !target->isCreated()) target->create();
    // A null material is recorded as a default-constructed one.
    if (recordBlits) blits.push_back({source, target, material ? *material : Material()});
}

namespace graphics {
RenderDevice* device(Engine& engine) {
    return engine.find<RenderDevice>();
}
void blit(Engine& engine, const Texture* source, RenderTexture* target, const Material* material) {
    if (RenderDevice* d = device(engine)) d->blit(source, target, material);
}
} // namespace graphics

} // namespace peel
