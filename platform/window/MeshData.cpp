/*
 * Generates the vertices and indices of the built-in solids and the flat square from formulas. The
 * builders append vertices through Add, which hands back each one's index, and join them into
 * quads or fans; the round shapes are made of rings of vertices. Shape and Quad run the builders
 * on one mesh and finish with OrientOutward, so a builder need not care which way its triangles
 * turn. That last step judges by the vertex normals, so these must already point outward.
 */
#include "platform/window/MeshData.h"

#include "platform/core/FloatMath.h"
#include "platform/core/Vector3.h"

#include <cmath>
#include <utility>

namespace Engine::Window {
namespace {

// A ring holds one vertex more than this, 25, because its first point is repeated at the end for
// the texture seam.
constexpr int kSegments = 24;  // around the round shapes
// Keep it even: the capsule gives half of these to each end, and the integer division would drop
// one.
constexpr int kRings = 12;     // from pole to pole of a sphere

std::uint32_t Add(MeshData& mesh, const Vector3& p, const Vector3& n, float u, float v) {
    mesh.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

Vector3 PositionOf(const MeshData::Vertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vector3 NormalOf(const MeshData::Vertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Quads and fans are listed without care for their turn; this puts every triangle the right way round.
void OrientOutward(MeshData& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        // The cross product of two edges gives the side the triangle faces; where it opposes the
        // summed normals, two corners change places. The plane's first triangle has the edges
        // (1,0,0) and (1,0,1), whose product (0,-1,0) points against the upward normals, so it is
        // swapped.
        Vector3 face = Vector3::Cross(PositionOf(b) - PositionOf(a), PositionOf(c) - PositionOf(a));
        if (Vector3::Dot(face, NormalOf(a) + NormalOf(b) + NormalOf(c)) < 0.0f)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

void Box(MeshData& mesh) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // Each face gets four corners of its own, 24 in all, since a corner shared by three
            // faces could carry just one normal.
            Vector3 n, u, v;
            n[axis] = sign;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            Vector3 centre = n * 0.5f;
            std::uint32_t i0 = Add(mesh, centre - u - v, n, 0, 0);
            std::uint32_t i1 = Add(mesh, centre + u - v, n, 1, 0);
            std::uint32_t i2 = Add(mesh, centre + u + v, n, 1, 1);
            std::uint32_t i3 = Add(mesh, centre - u + v, n, 0, 1);
            AddQuad(mesh, i0, i1, i2, i3);
        }
    }
}

void Plane(MeshData& mesh) {
    Vector3 up = Vector3::up();
    std::uint32_t i0 = Add(mesh, {-0.5f, 0, -0.5f}, up, 0, 0);
    std::uint32_t i1 = Add(mesh, {0.5f, 0, -0.5f}, up, 1, 0);
    std::uint32_t i2 = Add(mesh, {0.5f, 0, 0.5f}, up, 1, 1);
    std::uint32_t i3 = Add(mesh, {-0.5f, 0, 0.5f}, up, 0, 1);
    AddQuad(mesh, i0, i1, i2, i3);
}

// A ring of vertices at height y with radius r; normals given by `normal(angle)`.
template <class NormalOf>
std::uint32_t Ring(MeshData& mesh, float y, float r, float v, NormalOf normal) {
    std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    // Runs to kSegments inclusive: the last vertex lies on the first but has u = 1. Joining back
    // to the first instead would run the texture backwards through the last quad.
    for (int s = 0; s <= kSegments; ++s) {
        float a = 2.0f * FloatMath::PI * s / kSegments;
        Add(mesh, {r * std::cos(a), y, r * std::sin(a)}, normal(a), static_cast<float>(s) / kSegments, v);
    }
    return first;
}

void JoinRings(MeshData& mesh, std::uint32_t lower, std::uint32_t upper) {
    // Both must be whole rings from Ring: s + 1 reaches 24, the repeated vertex.
    for (std::uint32_t s = 0; s < kSegments; ++s) AddQuad(mesh, lower + s, lower + s + 1, upper + s + 1, upper + s);
}

void Cap(MeshData& mesh, float y, float r, float sign) {
    Vector3 n(0, sign, 0);
    std::uint32_t centre = Add(mesh, {0, y, 0}, n, 0.5f, 0.5f);
    // A ring apart from the tube's, whose normals point sideways and would shade the flat end as
    // if it were rounded.
    std::uint32_t ring = Ring(mesh, y, r, 0, [&](float) { return n; });
    for (std::uint32_t s = 0; s < kSegments; ++s)
        mesh.indices.insert(mesh.indices.end(), {centre, ring + s, ring + s + 1});
}

// Rings of a sphere of radius r from latitude `from` to `to` (radians, -pi/2 at the bottom), its
// centre lifted by `lift`.
void SphereBand(MeshData& mesh, float r, float lift, float from, float to, int rings) {
    std::uint32_t previous = 0;
    for (int i = 0; i <= rings; ++i) {
        // For the full sphere a step is 180 / 12 = 15 degrees, so i = 6 is the equator with y = 0
        // and rr = 0.5. At a pole rr is about 0 and the ring shrinks to a point. `rings` must be
        // above 0.
        float lat = from + (to - from) * i / rings;
        float y = r * std::sin(lat), rr = r * std::cos(lat);
        std::uint32_t ring = Ring(mesh, y + lift, rr, static_cast<float>(i) / rings, [&](float a) {
            return Vector3(std::cos(lat) * std::cos(a), std::sin(lat), std::cos(lat) * std::sin(a));
        });
        if (i > 0) JoinRings(mesh, previous, ring);
        previous = ring;
    }
}

void Cylinder(MeshData& mesh, float halfHeight) {
    auto side = [](float a) { return Vector3(std::cos(a), 0, std::sin(a)); };
    std::uint32_t lower = Ring(mesh, -halfHeight, 0.5f, 0, side);
    std::uint32_t upper = Ring(mesh, halfHeight, 0.5f, 1, side);
    JoinRings(mesh, lower, upper);
}

}  // namespace

MeshData MeshData::Shape(Render::MeshShape shape) {
    MeshData mesh;
    const float halfPi = FloatMath::PI * 0.5f;
    switch (shape) {
        case Render::MeshShape::Box: Box(mesh); break;
        case Render::MeshShape::Plane: Plane(mesh); break;
        case Render::MeshShape::Sphere: SphereBand(mesh, 0.5f, 0, -halfPi, halfPi, kRings); break;
        case Render::MeshShape::Cylinder:
            Cylinder(mesh, 0.5f);
            Cap(mesh, 0.5f, 0.5f, 1.0f);
            Cap(mesh, -0.5f, 0.5f, -1.0f);
            break;
        case Render::MeshShape::Capsule:
            Cylinder(mesh, 0.5f);
            // The tube spans -0.5 to 0.5 and each half sphere adds its radius of 0.5, so the whole
            // reaches from -1 to 1.
            SphereBand(mesh, 0.5f, 0.5f, 0, halfPi, kRings / 2);
            SphereBand(mesh, 0.5f, -0.5f, -halfPi, 0, kRings / 2);
            break;
    }
    OrientOutward(mesh);
    return mesh;
}

MeshData MeshData::Quad() {
    MeshData mesh;
    Vector3 n(0, 0, -1);
    std::uint32_t i0 = Add(mesh, {-0.5f, -0.5f, 0}, n, 0, 0);
    std::uint32_t i1 = Add(mesh, {0.5f, -0.5f, 0}, n, 1, 0);
    std::uint32_t i2 = Add(mesh, {0.5f, 0.5f, 0}, n, 1, 1);
    std::uint32_t i3 = Add(mesh, {-0.5f, 0.5f, 0}, n, 0, 1);
    AddQuad(mesh, i0, i1, i2, i3);
    OrientOutward(mesh);
    return mesh;
}

}  // namespace Engine::Window
