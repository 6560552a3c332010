/*
 * Builds the coloured world-space segments that show colliders, contacts and casts, and brings
 * such segments onto the screen. collectDebugLines() picks what the options allow, shape() turns a
 * collider into outlines, and a short-lived Lines appends segments of one colour to the caller's
 * vector, which is not cleared here. projectLine() is the second half: whoever draws calls it for
 * each segment and skips those it refuses.
 */
#include "engine/inspector/debug_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_debug_record.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"

namespace peel {
namespace {

constexpr int circleSegments = 24;
constexpr float longestCast = 200; // an endless ray is drawn this far

// Two unit vectors perpendicular to `axis` and to each other.
void basis(const Vec3& axis, Vec3& u, Vec3& v) {
    // The helper must not be nearly parallel to the axis, or the cross product shrinks towards
    // zero and cannot be normalized; from |y| = 0.9 on, the x axis stands in. v has unit length
    // only if `axis` has.
    Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    u = glm::normalize(glm::cross(axis, helper));
    v = glm::cross(axis, u);
}

struct Lines {
    std::vector<DebugLine>& out;
    Color color;
    void line(const Vec3& a, const Vec3& b) { out.push_back({a, b, color}); }
    // From `start` (radians) over `sweep`, in the plane of u and v.
    void arc(const Vec3& c, const Vec3& u, const Vec3& v, float r, float start, float sweep, int segments) {
        Vec3 prev = c + r * (std::cos(start) * u + std::sin(start) * v);
        for (int i = 1; i <= segments; ++i) {
            float a = start + sweep * float(i) / float(segments);
            Vec3 p = c + r * (std::cos(a) * u + std::sin(a) * v);
            line(prev, p);
            prev = p;
        }
    }
    void circle(const Vec3& c, const Vec3& u, const Vec3& v, float r) {
        arc(c, u, v, r, 0, 2 * math::Pi, circleSegments);
    }
    void box(const Vec3& c, const Quat& q, const Vec3& half) {
        Vec3 corner[8];
        for (int i = 0; i < 8; ++i)
            corner[i] =
                c + q * Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        // Bits 0, 1 and 2 of an index choose the + side in x, y and z, and an edge joins corners
        // that differ in one bit. Going only from a clear bit to a set one draws each edge once:
        // corner 5 (+x, -y, +z) leads on to 7 alone.
        for (int i = 0; i < 8; ++i)
            for (int bit : {1, 2, 4})
                if (!(i & bit)) line(corner[i], corner[i | bit]);
    }
    void cross(const Vec3& p, float size) {
        for (Vec3 axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
            line(p - axis * size, p + axis * size);
    }
};

void shape(const Collider& c, Lines& draw) {
    const Transform& t = c.transform();
    // Mirroring scales are made positive for the sizes; the centre goes through the full transform
    // and keeps the mirroring.
    Vec3 scale = glm::abs(t.lossyScale());
    Vec3 center = t.transformPoint(c.center);
    Quat q = t.rotation();
    switch (c.kind()) {
    case ColliderKind::Box:
        draw.box(center, q, static_cast<const BoxCollider&>(c).size * scale * 0.5f);
        break;
    case ColliderKind::Sphere: {
        float r = static_cast<const SphereCollider&>(c).worldRadius(scale);
        Vec3 x = q * math::Right, y = q * math::Up, z = q * math::Forward;
        draw.circle(center, x, y, r);
        draw.circle(center, y, z, r);
        draw.circle(center, z, x, r);
        break;
    }
    case ColliderKind::Capsule: {
        auto& capsule = static_cast<const CapsuleCollider&>(c);
        float r = 0, half = 0;
        capsule.worldDimensions(scale, r, half);
        // The comparisons give 1 for the capsule's own axis and 0 for the others, so axis 1 is (0,
        // 1, 0) before the rotation.
        Vec3 axis = q * Vec3(capsule.axis() == 0, capsule.axis() == 1, capsule.axis() == 2);
        Vec3 u, v;
        basis(axis, u, v);
        Vec3 top = center + axis * half, bottom = center - axis * half;
        draw.circle(top, u, v, r);
        draw.circle(bottom, u, v, r);
        for (Vec3 side : {u, v, -u, -v})
            draw.line(top + side * r, bottom + side * r);
        for (Vec3 side : {u, v}) {
            // Half a turn from `side` over the cap's pole to -side; 12 segments keep the spacing
            // of the 24 in a full circle.
            draw.arc(top, side, axis, r, 0, math::Pi, circleSegments / 2);
            draw.arc(bottom, side, -axis, r, 0, math::Pi, circleSegments / 2);
        }
        break;
    }
    case ColliderKind::Mesh: {
        // The triangles would bury the view; their box shows where the mesh is.
        Bounds b = c.bounds();
        draw.box(b.center, math::Identity, b.extents);
        break;
    }
    }
}

} // namespace

void collectDebugLines(const Scene& scene, const PhysicsDebugRecord* record, uint64_t frame,
                       const DebugDrawOptions& options, std::vector<DebugLine>& out) {
    if (options.colliders || options.triggers) {
        for (Collider* c : scene.findObjectsOfType<Collider>()) {
            if (!c->isActiveAndEnabled() || !(c->isTrigger ? options.triggers : options.colliders)) continue;
            Lines draw{out, c->isTrigger ? debugColors::trigger : debugColors::collider};
            shape(*c, draw);
        }
    }
    if (!record) return;
    if (options.contacts) {
        Lines draw{out, debugColors::contact};
        for (auto& contact : record->contacts) {
            draw.cross(contact.point, 0.08f);
            draw.line(contact.point, contact.point + contact.normal * 0.4f);
        }
    }
    // Contacts are drawn whatever the frame, while casts are left out as soon as their frame is
    // not the one asked for.
    if (options.casts && record->castFrame == frame) {
        for (auto& cast : record->casts) {
            Lines draw{out, cast.hit ? debugColors::castHit : debugColors::cast};
            // An infinite length would give infinite end points; the cut keeps them finite.
            Vec3 end = cast.origin + cast.direction * std::min(cast.length, longestCast);
            draw.line(cast.origin, end);
            if (cast.radius > 0) {
                Vec3 u, v;
                basis(cast.direction, u, v);
                draw.circle(cast.origin, u, v, cast.radius);
                draw.circle(end, u, v, cast.radius);
            }
            if (cast.hit) draw.cross(end, 0.1f);
        }
    }
}

void addBox(std::vector<DebugLine>& out, const Vec3& center, const Quat& rotation, const Vec3& halfSize,
            Color color) {
    Lines draw{out, color};
    draw.box(center, rotation, halfSize);
}

bool projectLine(const Camera& camera, float aspect, Vec2 screen, const DebugLine& line, Vec2& a, Vec2& b) {
    Mat4 view = camera.worldToCameraMatrix();
    Mat4 projection = camera.projectionMatrix(aspect);
    Vec4 p = view * Vec4(line.from, 1), q = view * Vec4(line.to, 1);
    // Looking along +z: keep the part beyond the near plane.
    float near = camera.nearClipPlane;
    if (p.z < near && q.z < near) return false;
    // Cut before the division by w, which would fold points behind the camera back into the
    // picture. With near 0.5, p.z -1 and q.z 2 the factor is 1.5 / 3, which puts p.z at 2 - 3 *
    // 0.5 = 0.5.
    if (p.z < near) p = q + (p - q) * ((q.z - near) / (q.z - p.z));
    if (q.z < near) q = p + (q - p) * ((p.z - near) / (p.z - q.z));
    auto toScreen = [&](const Vec4& v) {
        Vec4 c = projection * v;
        Vec2 ndc(c.x / c.w, c.y / c.w);
        // Normalized coordinates run from -1 to 1 with y up, the screen from 0 with y down: (1, 1)
        // lands on (screen.x, 0), the top right corner.
        return Vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
    };
    a = toScreen(p);
    b = toScreen(q);
    return true;
}

} // namespace peel
