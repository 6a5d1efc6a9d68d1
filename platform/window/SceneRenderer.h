#pragma once

#include "platform/core/ComponentSearch.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::Render {
class Camera;
class Light;
class Outline;
class Texture2D;
}  // namespace Engine::Render
namespace Engine::Minimap {
class MinimapRenderer;
class MinimapRoute;
}  // namespace Engine::Minimap

namespace Engine::Window {

struct MeshData;

// Draws what the scene holds into the current OpenGL context's framebuffer: every enabled camera in
// rising depth, each with its clear colour, lens, viewport and clip planes; the mesh renderers of active
// objects lit by the directional, point and spot lights and the ambient light; outlines of objects with an
// enabled Outline; sprite renderers; on map cameras the shown routes and the map items. A map shown by a map
// view on a UI element is drawn when the UI pass reaches that element. Meshes are drawn instanced, one call per shape
// (and per texture for sprites); the per-object data is uploaded only when it changed since that camera's last frame.
class SceneRenderer {
public:
    // Needs a current OpenGL 3.3 core context with its entry points loaded (Gl::Load).
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The whole screen is width x height pixels (Screen's size, which the cameras' viewports follow).
    void Render(int width, int height);

    struct FrameCounts {
        int cameras = 0;
        int drawCalls = 0;
        int objects = 0;
        int uploads = 0;  // instance buffers sent to the driver
    };
    const FrameCounts& lastFrame() const { return counts_; }
    // The map renderers on UI elements found by the last Render: their cameras are drawn only through
    // RenderMapView, which the UI pass calls at the element's place, into the camera's viewport. Held
    // weakly, as a UI pass may come without a scene pass before it.
    const std::vector<Ref<Minimap::MinimapRenderer>>& mapViews() const { return mapViews_; }
    void RenderMapView(Render::Camera& camera);

    // The GL name of a texture, uploaded (and bound) when its picture changed; the UI draws with these too.
    unsigned TextureFor(const std::shared_ptr<Render::Texture2D>& texture);
    // The same without the bind when nothing is uploaded, for callers that bind when they draw.
    unsigned UploadedTexture(const std::shared_ptr<Render::Texture2D>& texture);

    // Per object drawn: model matrix and normal matrix (column-major) and colour.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
    };

private:
    struct Mesh {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
    };
    struct Batch {
        const Mesh* mesh = nullptr;
        std::shared_ptr<Render::Texture2D> texture;
        std::vector<Instance> instances;
    };
    // The last data sent for one batch slot of one camera, so that an unchanged frame sends nothing.
    struct InstanceBuffer {
        unsigned buffer = 0;
        std::vector<Instance> uploaded;
        std::size_t capacity = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        std::uint64_t version = 0;
        std::weak_ptr<Render::Texture2D> source;
    };

    void RenderCamera(Render::Camera& camera, int cameraIndex);
    // Cameras of maps (a MinimapCamera on them, or shown by a map view) stay off the screen pass.
    bool IsMapViewCamera(const Render::Camera& camera) const;
    void DrawBatches(std::vector<Batch>& batches, int cameraIndex, int& slot);
    const Render::Outline* OutlineOf(const Render::Renderer& renderer) const;
    void DrawMapOverlay(Render::Camera& camera, int width, int height, int cameraIndex, int& slot);
    InstanceBuffer& BufferFor(int cameraIndex, int slot);
    void UploadMesh(Mesh& mesh, const MeshData& data);

    unsigned program_ = 0;
    int uViewProjection_ = -1, uAmbient_ = -1, uDirectionalCount_ = -1, uDirections_ = -1, uDirectionalColors_ = -1,
        uPointCount_ = -1, uPoints_ = -1, uPointColors_ = -1, uPointCones_ = -1, uLit_ = -1, uTextured_ = -1,
        uTexture_ = -1;
    std::array<Mesh, 5> shapes_;
    Mesh quad_;
    std::unordered_map<std::uint64_t, InstanceBuffer> buffers_;
    std::unordered_map<const Render::Texture2D*, GpuTexture> textures_;
    FrameCounts counts_;
    // The lights, outlines, maps and routes of the scene, looked up by exact type.
    CachedComponentSearch drawnKinds_;
    std::vector<void*> found_;
    std::vector<Render::Light*> lights_;
    std::unordered_map<const Transform*, const Render::Outline*> outlines_;
    std::vector<Minimap::MinimapRenderer*> maps_;
    std::vector<Minimap::MinimapRoute*> routes_;
    std::vector<Ref<Minimap::MinimapRenderer>> mapViews_;
    static constexpr int kMapViewBufferBase = 1 << 16;
    int mapViewsDrawn_ = 0;
};

}  // namespace Engine::Window
