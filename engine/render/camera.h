#pragma once
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_texture.h"

namespace peel {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Looks along its object's forward axis (left-handed: +z). Draws into the
// window, or into `targetTexture` when one is set. Cameras draw in order of
// `depth`; those with a target texture draw before those on the screen.
class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    float depth = 0;
    int cullingMask = -1;
    bool orthographic = false;
    float orthographicSize = 5;
    std::shared_ptr<RenderTexture> targetTexture;

    float getFieldOfView() const { return fieldOfView; }
    void setFieldOfView(float v) { fieldOfView = v; }

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Screen aspect when drawing to the window; the texture's otherwise.
    float aspectFor(int screenWidth, int screenHeight) const;
    // A point in world space to viewport coordinates (0..1, z = distance).
    Vec3 worldToViewportPoint(const Vec3& p, float aspect) const;

    // The first enabled camera tagged "MainCamera" in the running scene.
    static Camera* main(const Scene& scene);
    // Enabled cameras of a scene.
    static std::vector<Camera*> all(const Scene& scene);

    void onEnable() override;
    void onDisable() override;
};

} // namespace peel
