#pragma once

#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace Engine::Window {

// Triangles of a built-in shape in its object's local space: position, normal and texture coordinate
// per vertex. Every triangle turns counter-clockwise around its outward normal.
struct MeshData {
    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    // Box, sphere and cylinder fill the unit box around the origin; the plane is its floor-level square
    // facing up; the capsule is 1 wide and 2 high, as a standing person.
    static MeshData Shape(Render::MeshShape shape);
    // The unit square in the XY plane around the origin, facing -Z (towards a camera in front of it).
    static MeshData Quad();
};

}  // namespace Engine::Window
