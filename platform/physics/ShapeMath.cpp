/*
 * Places colliders in the world and answers ray, bounds and overlap questions about them.
 * ComputeWorldShape comes first: it folds position, rotation and scale into a WorldShape, and the
 * other functions work on that alone. RayShape picks the ray test by kind, and the capsule test
 * reuses the sphere test for its two ends. Overlap is answered for spheres and capsules only, by
 * treating both as segments with a radius. The ray tests take the direction as a unit vector and
 * write distance and normal only on a hit.
 */
#include "platform/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physics {
namespace {

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

bool RaySphere(const glm::vec3& center, float radius, const glm::vec3& o, const glm::vec3& d, float maxDistance,
               float& distance, glm::vec3& normal) {
    // Solves t*t + 2*b*t + c = 0 for the distance t, which has no leading factor because d has
    // length 1. From 5 away, straight at a sphere of radius 1, c is 24, b is -5 and disc is 1, so
    // t is 5 - 1 = 4. An origin exactly on the surface counts as inside.
    const glm::vec3 oc = o - center;
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c <= 0.0f) return false;  // starts inside
    const float b = glm::dot(oc, d);
    if (b > 0.0f) return false;  // pointing away
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) return false;
    distance = t;
    const glm::vec3 n = o + d * t - center;
    const float len = glm::length(n);
    // A sphere of radius zero is hit at its centre, where no outward direction exists, so the
    // normal faces back along the ray.
    normal = len > 1e-12f ? n / len : -d;
    return true;
}

bool RayBox(const WorldShape& s, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
            float& distance, glm::vec3& normal) {
    // The axes are a pure rotation, so the transpose is the inverse and lengths are kept: a
    // distance found in the box's own space also holds in the world.
    const glm::mat3 toLocal = glm::transpose(s.axes);
    const glm::vec3 o = toLocal * (origin - s.center);
    const glm::vec3 d = toLocal * direction;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int nearAxis = -1;
    float nearSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = s.halfExtents[i];
        // A ray parallel to this pair of faces would divide by zero; it misses if it runs outside
        // them, and otherwise this axis sets no limit.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h || o[i] > h) return false;
            continue;
        }
        // The ray is inside the box where its spans between all three pairs of faces overlap, so
        // the latest entry and the earliest exit decide. With h = 1, o = 3 and d = -1, t1 is 4 and
        // t2 is 2; they swap, and the ray enters at 2 through the positive face.
        float t1 = (-h - o[i]) / d[i];
        float t2 = (h - o[i]) / d[i];
        float sign = -1.0f;  // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // Inside (or behind): no hit, as a ray starting in a box never sees that box.
    if (nearAxis < 0 || tNear < 0.0f || tNear > maxDistance) return false;
    distance = tNear;
    normal = s.axes[nearAxis] * nearSign;
    return true;
}

bool RayCapsule(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float maxDistance, float& distance,
                glm::vec3& normal) {
    const glm::vec3 axis = s.axes[s.axis];
    const glm::vec3 p0 = s.center - axis * s.halfSegment;
    const glm::vec3 p1 = s.center + axis * s.halfSegment;
    const float r = s.radius;
    // Inside: the origin is within the radius of the segment.
    {
        // The clamp needs a halfSegment that is not negative, which ComputeWorldShape ensures.
        const float along = std::clamp(glm::dot(o - p0, axis), 0.0f, 2.0f * s.halfSegment);
        const glm::vec3 closest = p0 + axis * along;
        if (glm::dot(o - closest, o - closest) <= r * r) return false;
    }
    bool found = false;
    float best = maxDistance;
    glm::vec3 bestNormal(0.0f);
    // The side: an infinite cylinder cut to the segment.
    const glm::vec3 m = o - p0;
    const float md = glm::dot(m, axis);
    const float dd = glm::dot(d, axis);
    const glm::vec3 dPerp = d - axis * dd;
    const glm::vec3 mPerp = m - axis * md;
    const float a = glm::dot(dPerp, dPerp);
    // A ray along the axis has no sideways part, so from outside it can enter only through a cap.
    if (a > 1e-12f) {
        const float b = glm::dot(mPerp, dPerp);
        const float c = glm::dot(mPerp, mPerp) - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            // dPerp is shorter than d when the ray is slanted, so the root is divided by a; t is
            // still a distance along d. If the origin is within the radius of the axis line but
            // beyond an end, c is negative and so is t, which leaves the hit to the caps.
            const float t = (-b - std::sqrt(disc)) / a;
            const float y = md + t * dd;
            if (t >= 0.0f && t <= best && y >= 0.0f && y <= 2.0f * s.halfSegment) {
                found = true;
                best = t;
                const glm::vec3 hit = o + d * t;
                bestNormal = glm::normalize(hit - (p0 + axis * y));
            }
        }
    }
    for (const glm::vec3& cap : {p0, p1}) {
        float t = 0.0f;
        glm::vec3 n(0.0f);
        // Passing best as the limit drops a cap that lies behind a hit already found.
        if (RaySphere(cap, r, o, d, best, t, n) && (!found || t < best)) {
            found = true;
            best = t;
            bestNormal = n;
        }
    }
    if (!found) return false;
    distance = best;
    normal = bestNormal;
    return true;
}

}  // namespace

WorldShape ComputeWorldShape(const Collider& collider, const glm::vec3& position, const glm::quat& rotation,
                             const glm::vec3& scale) {
    WorldShape s;
    // Scale stays out of the axes, since RayBox relies on them being a pure rotation; it goes into
    // the sizes and the centre offset instead.
    s.axes = glm::mat3_cast(rotation);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        s.kind = ShapeKind::Box;
        s.center = position + rotation * (scale * box->Center());
        s.halfExtents = glm::abs(scale * box->Size()) * 0.5f;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        s.kind = ShapeKind::Sphere;
        s.center = position + rotation * (scale * sphere->Center());
        // A sphere stays a sphere under uneven scale, so the largest factor wins: radius 0.5 with
        // scale (1, 3, 2) gives 1.5.
        s.radius = std::abs(sphere->Radius()) * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        s.kind = ShapeKind::Capsule;
        s.axis = std::clamp(capsule->Direction(), 0, 2);
        s.center = position + rotation * (scale * capsule->Center());
        const int32_t u = (s.axis + 1) % 3;
        const int32_t v = (s.axis + 2) % 3;
        s.radius = std::abs(capsule->Radius()) * MaxAbs(scale[u], scale[v]);
        // The height includes both caps. Height 2 and radius 0.5 give a halfHeight of 1 and a
        // halfSegment of 0.5; height 1 and radius 2 are raised to a halfHeight of 2, which leaves
        // a segment of length 0, a sphere.
        const float halfHeight = std::max(std::abs(capsule->Height() * scale[s.axis]) * 0.5f, s.radius);
        s.halfSegment = halfHeight - s.radius;
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        s.kind = ShapeKind::Mesh;
        s.center = position;
        if (mesh->Mesh() && !mesh->Mesh()->vertices.empty()) {
            glm::vec3 mn(std::numeric_limits<float>::max());
            glm::vec3 mx(std::numeric_limits<float>::lowest());
            for (const glm::vec3& v : mesh->Mesh()->vertices) {
                // Each vertex is transformed on its own, so the bounds fit the rotated mesh
                // closely, at the cost of a pass over all vertices per call.
                const glm::vec3 w = position + rotation * (scale * v);
                mn = glm::min(mn, w);
                mx = glm::max(mx, w);
            }
            s.meshMin = mn;
            s.meshMax = mx;
        } else {
            s.meshMin = s.meshMax = position;
        }
    }
    return s;
}

bool RayShape(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
              float& distance, glm::vec3& normal) {
    switch (shape.kind) {
        case ShapeKind::Box: return RayBox(shape, origin, direction, maxDistance, distance, normal);
        case ShapeKind::Sphere: return RaySphere(shape.center, shape.radius, origin, direction, maxDistance, distance, normal);
        case ShapeKind::Capsule: return RayCapsule(shape, origin, direction, maxDistance, distance, normal);
        case ShapeKind::Mesh: return false;
    }
    return false;
}

Bounds BoundsOfShape(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            // Taking absolute values adds up how far each box axis reaches along each world axis.
            // A box with half extents of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414
            // along x.
            const glm::mat3 absAxes(glm::abs(s.axes[0]), glm::abs(s.axes[1]), glm::abs(s.axes[2]));
            return {s.center, absAxes * s.halfExtents};
        }
        case ShapeKind::Sphere: return {s.center, glm::vec3(s.radius)};
        case ShapeKind::Capsule: {
            const glm::vec3 reach = glm::abs(s.axes[s.axis]) * s.halfSegment;
            return {s.center, reach + glm::vec3(s.radius)};
        }
        case ShapeKind::Mesh: return {(s.meshMin + s.meshMax) * 0.5f, (s.meshMax - s.meshMin) * 0.5f};
    }
    return {};
}

namespace {

void SegmentOf(const WorldShape& s, glm::vec3& p, glm::vec3& q) {
    if (s.kind == ShapeKind::Sphere) {
        p = q = s.center;
        return;
    }
    const glm::vec3 half = s.axes[s.axis] * s.halfSegment;
    p = s.center - half;
    q = s.center + half;
}

// The squared distance between segments p1q1 and p2q2, from their closest points (Ericson,
// Real-Time Collision Detection, 5.1.9).
float SegmentDistanceSquared(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2) {
    // Segments with a squared length up to this count as points, so that no branch below divides
    // by zero.
    constexpr float kTiny = 1e-12f;
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        // Both points.
    } else if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have many closest pairs, so s starts at 0 and t is worked out from
            // it.
            s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                // Moving t back to an end of the second segment changes the nearest point on the
                // first, so s is computed again for that end.
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(gap, gap);
}

}  // namespace

bool IsRound(const WorldShape& shape) { return shape.kind == ShapeKind::Sphere || shape.kind == ShapeKind::Capsule; }

bool RoundShapesOverlap(const WorldShape& a, const WorldShape& b, float minDepth) {
    if (!IsRound(a) || !IsRound(b)) return false;
    const float reach = a.radius + b.radius - minDepth;
    // A negative reach would turn positive when squared: radii of 0.1 each with minDepth 0.5 give
    // -0.3, which would pass as a distance of 0.3.
    if (!(reach > 0.0f)) return false;
    glm::vec3 p1, q1, p2, q2;
    SegmentOf(a, p1, q1);
    SegmentOf(b, p2, q2);
    return SegmentDistanceSquared(p1, q1, p2, q2) <= reach * reach;
}

}  // namespace physics
