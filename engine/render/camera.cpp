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
    Mat4 world = math::trs(t.position(), t.rotation(), Vec3(1));
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect, nearClipPlane,
                                 farClipPlane);
}

float Camera::aspectFor(int screenWidth, int screenHeight) const {
    if (targetTexture) return float(targetTexture->width()) / float(std::max(targetTexture->height(), 1));
    return float(std::max(screenWidth, 1)) / float(std::max(screenHeight, 1));
}

Vec3 Camera::worldToViewportPoint(const Vec3& p, float aspect) const {
    Vec4 v = worldToCameraMatrix() * Vec4(p, 1);
    Vec4 c = projectionMatrix(aspect) * v;
    if (std::abs(c.w) < 1e-9f) return {0.5f, 0.5f, v.z};
    return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f, v.z};
}

void Camera::onEnable() {
    scene().enabledList<Camera>().push_back(Ref<Camera>(this));
}

void Camera::onDisable() {
    auto& list = scene().enabledList<Camera>();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<Camera>& c) { return !c || c.get() == this; }),
               list.end());
}

std::vector<Camera*> Camera::all(const Scene& scene) {
    std::vector<Camera*> out;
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
    type.enumerator("Skybox", CameraClearFlags::Skybox)
        .enumerator("SolidColor", CameraClearFlags::SolidColor)
        .enumerator("Depth", CameraClearFlags::Depth)
        .enumerator("Nothing", CameraClearFlags::Nothing);
}

PEEL_REFLECT(Camera, "Camera") {
    type.base<Component>()
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("targetTexture", &Camera::targetTexture);
}

PEEL_REFLECT(LightType, "LightType") {
    type.enumerator("Directional", LightType::Directional);
}

PEEL_REFLECT(Light, "Light") {
    type.base<Component>()
        .field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity);
}

PEEL_REFLECT(RenderSettings, "RenderSettings") {
    type.base<Component>()
        .field("ambientLight", &RenderSettings::ambientLight)
        .field("skyColor", &RenderSettings::skyColor)
        .field("horizonColor", &RenderSettings::horizonColor)
        .field("groundColor", &RenderSettings::groundColor);
}

} // namespace peel
