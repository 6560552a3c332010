#include "engine/render/render_stage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/lod_group.h"
#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace peel {

RenderStage::RenderStage(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {}
RenderStage::~RenderStage() = default;

void RenderStage::requestScreenshot(std::string path, uint64_t frame) {
    shots_.push_back({std::move(path), frame});
}

// Invisible renderers are listed but not prepared; collect() skips them by the same test. The
// lists hold raw pointers, valid only while those objects live.
void RenderStage::prepare(Engine& engine) {
    Renderer::all(engine.scene(), renderers_);
    lodGroups_ = engine.scene().findObjectsOfType<LODGroup>();
    for (Renderer* r : renderers_)
        if (r->isVisible()) r->prepare();
}

void RenderStage::collect(Engine& engine, const Camera& camera, float aspect, std::vector<DrawCall>& out) {
    out.clear();
    if (!fallback_) {
        fallback_ = std::make_shared<Material>(Shader::find("shaders/lit"));
        fallback_->name = "Default-Material";
    }
    // Renderers that a level-of-detail group hides from this camera.
    static thread_local std::vector<const Renderer*> hidden;
    hidden.clear();
    for (LODGroup* g : lodGroups_) {
        if (!g->isActiveAndEnabled()) continue;
        int level = g->levelFor(camera, aspect);
        for (int i = 0; i < g->lodCount(); ++i) {
            if (i == level) continue;
            for (auto& r : g->lods[size_t(i)].renderers)
                if (r) hidden.push_back(r.get());
        }
        if (level >= 0)
            for (auto& r : g->lods[size_t(level)].renderers)
                if (r) hidden.erase(std::remove(hidden.begin(), hidden.end(), r.get()), hidden.end());
    }
    const Vec3 eye = camera.transform().position();
    // The six planes of the view volume, pointing inwards (Gribb and Hartmann).
    const Mat4 vp = camera.projectionMatrix(aspect) * camera.worldToCameraMatrix();
    Vec4 planes[6];
    for (int i = 0; i < 3; ++i) {
        Vec4 row(vp[0][i], vp[1][i], vp[2][i], vp[3][i]);
        Vec4 w(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        planes[i * 2] = w + row;
        planes[i * 2 + 1] = w - row;
    }
    auto visible = [&](const Bounds& b) {
        float radius = glm::length(b.extents);
        for (const Vec4& p : planes) {
            float len = glm::length(Vec3(p));
            if (len < 1e-12f) continue;
            if ((glm::dot(Vec3(p), b.center) + p.w) / len < -radius) return false;
        }
        return true;
    };
    for (Renderer* r : renderers_) {
        if (!r->isVisible()) continue;
        int layer = r->gameObject().layer();
        if (!(camera.cullingMask & (1 << layer))) continue;
        if (!hidden.empty() && std::find(hidden.begin(), hidden.end(), r) != hidden.end()) continue;
        RenderSource src = r->source();
        if (!src.mesh || src.mesh->vertexCount() == 0) continue;
        const auto& mats = r->sharedMaterials;
        const Bounds bounds = r->bounds();
        if (!visible(bounds)) continue;
        r->markDrawn(engine.time().frameCount);
        float distance = glm::distance(eye, bounds.center);
        for (int s = 0; s < src.mesh->subMeshCount(); ++s) {
            const Material* m =
                mats.empty() ? nullptr : mats[size_t(std::min<int>(s, int(mats.size()) - 1))].get();
            if (!m) m = fallback_.get();
            DrawCall c;
            c.mesh = src.mesh;
            c.subMesh = s;
            c.material = m;
            c.model = src.model;
            c.skin = src.skin;
            c.queue = m->queue() + r->sortingOrder;
            c.distance = distance;
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const DrawCall& a, const DrawCall& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= 2500) return a.distance > b.distance; // transparent: far to near
        // Opaque: one program after another, and within it the draws of one
        // mesh side by side, by material, so that the device draws them at once.
        if (a.material->shader != b.material->shader)
            return a.material->shader.get() < b.material->shader.get();
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.material < b.material;
    });
}

void RenderStage::render(Engine& engine) {
    const uint64_t frame = ++drawn_;
    RenderDevice& d = *device_;
    Scene& scene = engine.scene();
    for (const Shot& s : shots_)
        if (s.frame == frame) d.keepNextFrame();
    d.beginFrame();
    prepare(engine);

    FrameLighting light;
    // Shaders animate with a float: wrapped hourly, it keeps fine steps
    // however long the game runs.
    light.time = float(std::fmod(engine.time().time, 3600.0));
    if (auto* rs = scene.findObjectOfType<RenderSettings>()) {
        light.ambient = rs->ambientLight;
        light.sky = rs->skyColor;
        light.horizon = rs->horizonColor;
        light.ground = rs->groundColor;
    }
    light.lightColor = Color(0, 0, 0, 1);
    for (Light* l : scene.findObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        light.lightDirection = l->transform().forward();
        light.lightColor = l->color * l->intensity;
        break;
    }

    auto cameras = Camera::all(scene);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    int sw = 0, sh = 0;
    d.screenSize(sw, sh);
    bool screenCamera = false;
    for (Camera* cam : cameras)
        screenCamera = screenCamera || !cam->targetTexture;
    if (!screenCamera && !warnedNoCamera_) {
        warnedNoCamera_ = true;
        logWarning("Render: no enabled camera draws to the screen; the frame stays black");
    }
    // The screen's cameras in the middle of a screen wider than they may be.
    int vx = 0, vw = 0;
    if (aspectLimit_ > 0 && sh > 0 && float(sw) > aspectLimit_ * float(sh) + 0.5f) {
        vw = std::max(1, int(std::lround(aspectLimit_ * float(sh))));
        vx = (sw - vw) / 2;
    }
    for (Camera* cam : cameras) {
        const bool inset = vw > 0 && !cam->targetTexture;
        float aspect = inset ? float(vw) / float(sh) : cam->aspectFor(sw, sh);
        collect(engine, *cam, aspect, calls_);
        ViewSetup v;
        if (inset) {
            v.viewportX = vx;
            v.viewportWidth = vw;
            v.viewportHeight = sh;
        }
        v.view = cam->worldToCameraMatrix();
        v.projection = cam->projectionMatrix(aspect);
        v.cameraPosition = cam->transform().position();
        v.target = cam->targetTexture.get();
        v.clear = cam->clearFlags;
        v.background = cam->backgroundColor;
        d.renderView(v, light, calls_);
    }
    if (auto* ui = engine.find<UiDrawList>()) d.drawUi(*ui);
    if (overlay_) {
        d.beginOverlay();
        overlay_(engine);
    }
    d.endFrame();

    for (size_t i = 0; i < shots_.size();) {
        if (shots_[i].frame != frame) {
            ++i;
            continue;
        }
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        if (d.readScreen(w, h, px)) {
            if (writePng(shots_[i].path, w, h, px))
                logInfo(cat("Screenshot of frame ", frame, " written to ", shots_[i].path));
        } else {
            logError(cat("Screenshot ", shots_[i].path, ": the screen could not be read"));
        }
        shots_.erase(shots_.begin() + long(i));
    }
}

// Needs four bytes per pixel: 960 x 540 takes at least 2073600. The flip flag is global to
// stb_image_write and stays set afterwards.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        logError(cat("Screenshot ", path, ": no image"));
        return false;
    }
    // PNG rows go top first.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        logError(cat("Screenshot ", path, ": cannot write the file"));
        return false;
    }
    return true;
}

} // namespace peel
