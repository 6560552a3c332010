/*
 * Runs the sandbox scene in an engine of its own and gathers what the screenshot tests measure:
 * the image, the log, the ball's path, the camera matrix and the bend map. The engine lives in an
 * inner block, and state that needs it is copied out there after the last step. The helpers then
 * work on those copies, turning world points into image fractions or bend map texels.
 */
#include "sandbox_support.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include <stb_image.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/video.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_file.h"
#include "game/scraper/grass_map_painter.h"
#include "kit/behaviours/material_offset_animator.h"
#include "support/scratch_folder.h"

namespace peel::test {

// Fractions are cut down to whole pixels and the right and bottom edges are left out: on a 480
// wide image, 0.25 to 0.5 covers columns 120 to 239. A box narrower than a pixel may cover none
// and gives black. The box must lie within 0..1.
Image::Mean Image::mean(float x0, float y0, float x1, float y1) const {
    Mean m;
    int ax = int(x0 * width), bx = int(x1 * width), ay = int(y0 * height), by = int(y1 * height);
    long n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            ++n;
        }
    if (n) {
        m.r /= 255.0f * float(n);
        m.g /= 255.0f * float(n);
        m.b /= 255.0f * float(n);
    }
    return m;
}

Image readPng(const std::string& file) {
    Image img;
    int n = 0;
    stbi_set_flip_vertically_on_load(0);
    // Asking for 4 channels gives RGBA whatever the file holds, which the indexing in mean relies
    // on. A failed load returns an empty image, whose ok() is false.
    unsigned char* data = stbi_load(file.c_str(), &img.width, &img.height, &n, 4);
    if (!data) return {};
    img.rgba.assign(data, data + size_t(img.width) * size_t(img.height) * 4);
    stbi_image_free(data);
    return img;
}

glm::vec2 SandboxRun::project(const glm::vec3& world) const {
    glm::vec4 c = viewProjection * glm::vec4(world, 1);
    // Clip space runs from -1 to 1 with y up, while image rows run down, hence the flipped sign: y
    // = 1 lands at 0, the top row.
    return {c.x / c.w * 0.5f + 0.5f, 0.5f - c.y / c.w * 0.5f};
}

float SandboxRun::pressAt(const glm::vec3& world) const {
    if (bendMap.size() < 128 * 128 * 4) return -1;
    glm::vec4 local = patchWorldToLocal * glm::vec4(world, 1);
    // The patch is 4 units wide and centred on its local origin, so local x = 1 gives (0.25 + 0.5)
    // x 128 = texel 96. Points off the patch return -1, as does a missing map.
    int x = int((local.x / 4.0f + 0.5f) * 128), y = int((local.z / 4.0f + 0.5f) * 128);
    if (x < 0 || y < 0 || x >= 128 || y >= 128) return -1;
    return bendMap[(size_t(y) * 128 + size_t(x)) * 4] / 255.0f;
}

SandboxRun renderSandbox(int frames, bool gles, int width, int height) {
    SandboxRun run;
    LogCapture capture;
    peel::test::ScratchFolder scratch;
    std::string file = (scratch / (gles ? "sandbox_es.png" : "sandbox_gl.png")).string();
    {
        Engine engine;
        installPhysics(engine);
        if (installVideo(
                engine,
                {.headless = false, .width = width, .height = height, .gles = gles, .vsync = false})) {
            auto result = loadSceneFile(engine.scene(), assetsRoot() / "scenes/render-sandbox.json");
            for (auto& e : result.errors)
                run.log += e + "\n";
            if (result.ok()) {
                requestScreenshot(engine, file, uint64_t(frames));
                GameObject* ball = engine.scene().find("Ball");
                for (int i = 0; i < frames; ++i) {
                    engine.step(1.0f / 60.0f);
                    if (ball) run.ballPath.push_back(ball->transform().position());
                }
                // Read after the last step, so the matrix fits the frame in the screenshot. The
                // aspect comes from the device's actual screen size.
                if (Camera* cam = Camera::main(engine.scene())) {
                    int w = 0, h = 0;
                    engine.find<RenderDevice>()->screenSize(w, h);
                    float aspect = cam->aspectFor(w, h);
                    run.viewProjection = cam->projectionMatrix(aspect) * cam->worldToCameraMatrix();
                }
                if (auto* strip = engine.scene().findObjectOfType<MaterialOffsetAnimator>())
                    run.stripFrame = strip->frame();
                if (auto* painter = engine.scene().findObjectOfType<GrassMapPainter>()) {
                    run.patchWorldToLocal = painter->transform().worldToLocalMatrix();
                    if (painter->map())
                        engine.find<RenderDevice>()->readTexture(*painter->map(), run.bendMap);
                }
            }
        }
    }
    for (auto& l : capture.lines())
        run.log += l.text + "\n";
    // If video or the scene failed, no screenshot was requested and the image stays empty; the log
    // gathered above then says why.
    run.image = readPng(file);
    if (std::getenv("PEELRUN_KEEP_SCREENSHOTS") == nullptr) std::filesystem::remove(file);
    return run;
}

} // namespace peel::test
