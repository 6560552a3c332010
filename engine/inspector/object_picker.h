#pragma once
#include "engine/core/math.h"

namespace peel {

class Camera;
class Engine;
class GameObject;

// The ray from the camera through a point of its view (pixels, origin
// bottom-left, within `screen`).
void cameraRay(const Camera& camera, Vec2 point, Vec2 screen, Vec3& origin, Vec3& direction);

// The object under a point of the view: the nearest collider the ray hits
// (triggers too, on every layer), else the nearest renderer whose bounds it
// crosses; null when there is neither.
GameObject* pickObject(Engine& engine, const Camera& camera, Vec2 point, Vec2 screen);

} // namespace peel
