/*
 * Turns a camera's transform and lens fields into view and projection matrices, maps world points
 * into its picture, and registers the camera, light and ambient settings types for reflection.
 * Enabling a camera appends a reference to its scene's list and disabling takes it out; the
 * lookups walk that list, so among several candidates the earlier entry wins. Neither matrix is
 * cached, so a moved object or a changed field takes effect at the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"

namespace peel {
Mat4 Camera::worldToCameraMatrix() const {
    // The object's frame without its scale: view space is left-handed, +z ahead.
    const Transform& t = transform();
    // With the scale fixed at one, scaling the object does not stretch the picture, and the matrix
    // stays invertible even for an object scaled to zero.
    Mat4 world = math::trs(t.position(), t.rotation(), Vec3(1));
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        // orthographicSize is half the height: 5 at an aspect of 2 shows -10..10 across and -5..5
        // up. Both projections use GLM's NO form, which maps near..far to GL's clip depth of
        // -1..1.
        float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    // The clamp keeps the tangent of half the angle finite and above zero: 0 becomes 0.001 degrees
    // and 200 becomes 179.
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect, nearClipPlane,
                                 farClipPlane);
}

float Camera::aspectFor(int screenWidth, int screenHeight) const {
    if (targetTexture) return float(targetTexture->width()) / float(std::max(targetTexture->height(), 1));
    // Sizes below 1 count as 1, so an empty window cannot cause a division by zero.
    return float(std::max(screenWidth, 1)) / float(std::max(screenHeight, 1));
}

Vec3 Camera::worldToViewportPoint(const Vec3& p, float aspect) const {
    Vec4 v = worldToCameraMatrix() * Vec4(p, 1);
    Vec4 c = projectionMatrix(aspect) * v;
    // In perspective w is the distance ahead, so a point in the camera's own plane has nothing to
    // divide by and gets the picture's centre.
    if (std::abs(c.w) < 1e-9f) return {0.5f, 0.5f, v.z};
    // Maps -1..1 to 0..1, so 0.5 becomes 0.75. A point behind a perspective camera has a negative
    // w and comes out mirrored, perhaps still within 0..1; only its negative z tells it apart.
    return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f, v.z};
}

void Camera::onEnable() {
    scene().enabledList<Camera>().push_back(Ref<Camera>(this));
}

void Camera::onDisable() {
    auto& list = scene().enabledList<Camera>();
    // Drops references whose camera is gone in the same sweep.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<Camera>& c) { return !c || c.get() == this; }),
               list.end());
}

std::vector<Camera*> Camera::all(const Scene& scene) {
    std::vector<Camera*> out;
    // The result holds borrowed pointers in list order; it is not sorted by depth.
    for (auto& r : scene.enabledList<Camera>())
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

Camera* Camera::main(const Scene& scene) {
    for (Camera* c : all(scene))
        if (c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

PEEL_REFLECT(CameraClearFlags, "CameraClearFlags") {
    type.doc("What a camera fills its picture with before drawing.");
    type.enumerator("Skybox", CameraClearFlags::Skybox)
        .enumerator("SolidColor", CameraClearFlags::SolidColor)
        .enumerator("Depth", CameraClearFlags::Depth)
        .enumerator("Nothing", CameraClearFlags::Nothing);
}

PEEL_REFLECT(Camera, "Camera") {
    type.doc("Looks along its object's forward axis (left-handed: +z). Draws into the window, or into "
             "targetTexture when one is set.");
    type.base<Component>()
        .field("fieldOfView", &Camera::fieldOfView)
        .doc("Vertical, degrees.")
        .field("nearClipPlane", &Camera::nearClipPlane)
        .doc("Nearest distance drawn, world units.")
        .field("farClipPlane", &Camera::farClipPlane)
        .doc("Farthest distance drawn, world units.")
        .field("clearFlags", &Camera::clearFlags)
        .doc("What fills the picture before drawing: the sky, the background colour, only depth, or nothing.")
        .field("backgroundColor", &Camera::backgroundColor)
        .doc("The colour a SolidColor camera clears to.")
        .field("depth", &Camera::depth)
        .doc("Drawing order among cameras: lower draws first.")
        .field("cullingMask", &Camera::cullingMask)
        .doc("Layers drawn, one bit per layer (-1: all).")
        .field("orthographic", &Camera::orthographic)
        .doc("Parallel projection instead of perspective.")
        .field("orthographicSize", &Camera::orthographicSize)
        .doc("Half the view's height in world units, for an orthographic camera.")
        .field("targetTexture", &Camera::targetTexture)
        .doc("The texture drawn into; none: the window.");
}

PEEL_REFLECT(LightType, "LightType") {
    type.doc("The kind of a light.");
    type.enumerator("Directional", LightType::Directional);
}

PEEL_REFLECT(Light, "Light") {
    type.doc(
        "The scene's directional light: its colour and strength; it shines along its object's forward axis.");
    type.base<Component>()
        .field("type", &Light::type)
        .doc("The kind of light (directional only).")
        .field("color", &Light::color)
        .doc("Colour of the light.")
        .field("intensity", &Light::intensity)
        .doc("Brightness factor.");
}

PEEL_REFLECT(RenderSettings, "RenderSettings") {
    type.doc("The scene's ambient light and sky colours.");
    type.base<Component>()
        .field("ambientLight", &RenderSettings::ambientLight)
        .doc("Light that reaches every surface from everywhere.")
        .field("skyColor", &RenderSettings::skyColor)
        .doc("Colour of the sky overhead.")
        .field("horizonColor", &RenderSettings::horizonColor)
        .doc("Colour of the sky at the horizon.")
        .field("groundColor", &RenderSettings::groundColor)
        .doc("Colour below the horizon.");
}

} // namespace peel
