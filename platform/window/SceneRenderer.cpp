/*
 * Draws the scene through OpenGL with one shader program and instanced draws. Render collects the
 * frame's cameras, lights, outlines, maps and routes, then runs RenderCamera for each camera that
 * is not shown by a map view; RenderMapView draws one of those later from the same lists, so it
 * has to follow Render within the frame. RenderCamera sorts what the camera sees into batches by
 * shape or texture, and DrawBatches sends each batch as one draw call. Instance buffers and
 * textures outlive the frame and are filled again just when their content differs. Everything
 * here, the constructor and destructor included, needs the GL context current.
 */
#include "platform/window/SceneRenderer.h"

#include "platform/core/Debug.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Lighting.h"
#include "platform/render/Outline.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"
#include "platform/window/GlApi.h"
#include "platform/window/MeshData.h"

#include <algorithm>
#include <typeinfo>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace Engine::Window {
namespace {

// These two limits are also written as array sizes in the fragment shader and must change together
// with them. Lights beyond a limit are left out of the camera's picture.
constexpr int kMaxDirectional = 4;
constexpr int kMaxPoints = 8;
constexpr Color kRouteColor{0.15f, 0.55f, 1.0f, 1.0f};  // a shown route on the map

// Locations 0 to 2 come from the mesh, 3 to 10 from the instance. A mat4 takes four locations and
// a mat3 three, hence 3, 7 and 10; UploadMesh and DrawBatches use the same numbers.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirections[4];        // towards the light
uniform vec3 uDirectionalColors[4];
uniform int uPointCount;
uniform vec4 uPoints[8];            // position and range
uniform vec3 uPointColors[8];
uniform vec4 uPointCones[8];        // spot lights: direction and the cosine of half the angle
uniform int uLit;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = vColor;
    if (uTextured != 0) base *= texture(uTexture, vUv);
    if (uLit == 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uDirectionalCount; ++i) light += uDirectionalColors[i] * max(dot(n, uDirections[i]), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPoints[i].xyz - vWorld;
        float distance = length(d);
        vec3 l = d / max(distance, 1e-4);
        float fade = clamp(1.0 - distance / uPoints[i].w, 0.0, 1.0);
        // Inside the cone, softened over its outer tenth; a point light's cosine is -2, so all is inside.
        float cone = smoothstep(uPointCones[i].w, mix(uPointCones[i].w, 1.0, 0.1), dot(-l, uPointCones[i].xyz));
        light += uPointColors[i] * max(dot(n, l), 0.0) * fade * fade * cone;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Column-major, as GL reads matrices.
void StoreColumnMajor(const Matrix4x4& m, float* out) {
    // A translation, held in m[0..2][3], ends up in out[12..14].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = m.m[r][c];
}

// The result depends on the matrix and the colour alone, so an object that has not changed yields
// the same bytes as last frame, which is what lets DrawBatches skip its upload.
SceneRenderer::Instance MakeInstance(const Matrix4x4& model, const Color& color) {
    SceneRenderer::Instance instance{};
    StoreColumnMajor(model, instance.model);
    // Normals go through the inverse transpose, so that scaled objects keep their normals upright.
    Matrix4x4 normal = model.inverse().transpose();
    // Just the upper 3x3 part counts for directions. With a scale of (2,1,1) a normal's x is
    // halved; the lengths are not kept, which is why the fragment shader normalizes.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) instance.normal[c * 3 + r] = normal.m[r][c];
    instance.color[0] = color.r;
    instance.color[1] = color.g;
    instance.color[2] = color.b;
    instance.color[3] = color.a;
    return instance;
}

// Camera space is left-handed (looking along +Z); GL's clip space wants the eye looking along -Z.
Matrix4x4 ViewProjection(const Render::Camera& camera) {
    // Undoes the camera's position, then its rotation, then mirrors z; the transform's scale is
    // left out. The mirror also reverses how triangles turn on screen, so this and the front face
    // set in RenderCamera belong together.
    const Transform& t = camera.transform();
    Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(t.rotation())) *
                     Matrix4x4::Translate(t.position() * -1.0f);
    // The far plane is kept a little beyond the near one, because both projections divide by their
    // difference.
    const float n = camera.nearClipPlane, f = std::max(camera.farClipPlane, camera.nearClipPlane + 1e-3f);
    const float aspect = camera.aspect();
    Matrix4x4 projection = Matrix4x4::zero();
    if (camera.orthographic) {
        // The size is half the picture's height in world units: with 5, a point 5 above the centre
        // lands on 1, the upper edge. The floor keeps the divisions finite.
        const float size = std::max(camera.orthographicSize, 1e-4f);
        projection.m[0][0] = 1.0f / (size * aspect);
        projection.m[1][1] = 1.0f / size;
        projection.m[2][2] = -2.0f / (f - n);
        projection.m[2][3] = -(f + n) / (f - n);
        projection.m[3][3] = 1.0f;
    } else {
        // The angle is the vertical one, as just x is divided by the aspect; 90 degrees give a
        // focal of 1. With n = 1 and f = 3 the depth terms are -2 and -3, so view z = -1 gives -1
        // / 1 = -1 and z = -3 gives 3 / 3 = 1, the two ends of the clip range.
        const float focal = 1.0f / std::tan(camera.fieldOfView * 0.5f * FloatMath::Deg2Rad);
        projection.m[0][0] = focal / aspect;
        projection.m[1][1] = focal;
        projection.m[2][2] = (f + n) / (n - f);
        projection.m[2][3] = 2.0f * f * n / (n - f);
        projection.m[3][2] = -1.0f;
    }
    return projection * view;
}

// A mask of 5 (binary 101) shows layers 0 and 2. The layer must lie in 0..31, the bits there are
// to shift by.
bool Sees(const Render::Camera& camera, const SceneObject& object) {
    return (static_cast<unsigned>(camera.cullingMask) >> object.layer()) & 1u;
}

// RenderCamera takes just r, g and b from the result.
Color LightColor(const Render::Light& light) {
    Color c = light.color;
    if (light.useColorTemperature) c = c * Render::Lighting::ColorOfTemperature(light.colorTemperature);
    return c * light.intensity;
}

// The silhouette: the renderer's shape grown by the outline width on every side around its box's centre.
Matrix4x4 Grown(const Render::Renderer& renderer, float width) {
    // Works per axis in local space, so that a stretched object still gets a rim of even width. A
    // side 2 units long with a width of 0.1 gets k = 1 + 0.2 / 2 = 1.1, that is 2.2 units, 0.1
    // more at either end. The floor on `world` guards the division for flat objects.
    const Transform& t = renderer.transform();
    Vector3 scale = t.lossyScale(), size = renderer.localBounds.size(), centre = renderer.localBounds.center;
    Vector3 k;
    for (int i = 0; i < 3; ++i) {
        float world = std::fabs(scale[i] * size[i]);
        k[i] = 1.0f + 2.0f * width / std::max(world, 1e-3f);
    }
    // Read from the right: the box's centre goes to the origin, the box grows there and goes back,
    // and then the object's own transform applies. Without the two shifts an off-centre box would
    // drift as it grows.
    return t.localToWorldMatrix() * Matrix4x4::Translate(centre) * Matrix4x4::Scale(k) *
           Matrix4x4::Translate(centre * -1.0f);
}

// True when no part of the unit box around the origin (every shape's, and the sprites' quad), placed by
// `model`, can reach the picture: all eight corners lie beyond one clip plane. The planes are linear in
// clip space, so corners behind the eye are judged rightly too. Such shapes give no pixel, and the driver
// would still shade and clip every vertex of theirs.
bool OutsideView(const Matrix4x4& viewProjection, const Matrix4x4& model) {
    const Matrix4x4 m = viewProjection * model;
    // One bit for each of the six clip planes. A bit survives just if every corner tested so far
    // lies beyond that plane, and at 0 the loop stops. Corners beyond different planes leave no
    // common bit, so such a box counts as visible even where it misses the picture.
    unsigned common = 0x3F;
    for (int i = 0; i < 8 && common; ++i) {
        // The three low bits of i pick the corner: i = 5 (binary 101) is x = 0.5, y = -0.5, z =
        // 0.5.
        const float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 0.5f : -0.5f, z = (i & 4) ? 0.5f : -0.5f;
        float clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z + m.m[r][3];
        const float w = clip[3];
        // Compared with w rather than divided by it, so a w of zero or below needs no special
        // case.
        const unsigned outside = (clip[0] < -w ? 1u : 0u) | (clip[0] > w ? 2u : 0u) | (clip[1] < -w ? 4u : 0u) |
                                 (clip[1] > w ? 8u : 0u) | (clip[2] < -w ? 16u : 0u) | (clip[2] > w ? 32u : 0u);
        common &= outside;
    }
    return common != 0;
}

}  // namespace

namespace {
// By exact type: none of the four has subclasses, and a failed dynamic_cast (most components) walks
// the class graph comparing names.
void* DrawnKind(Component* c) {
    const std::type_info& type = typeid(*c);
    const bool drawn = type == typeid(Render::Light) || type == typeid(Render::Outline) ||
                       type == typeid(Minimap::MinimapRenderer) || type == typeid(Minimap::MinimapRoute);
    // The void pointer holds a Component's address, so Render casts it back to Component* first
    // and to the exact type after that.
    return drawn ? c : nullptr;
}
}  // namespace

SceneRenderer::SceneRenderer() : drawnKinds_(&DrawnKind) {
    program_ = Gl::BuildProgram(kVertexShader, kFragmentShader, "Renderer");
    // A name the program does not have gives -1, and GL ignores values set at that location.
    auto uniform = [&](const char* name) { return Gl::GetUniformLocation(program_, name); };
    uViewProjection_ = uniform("uViewProjection");
    uAmbient_ = uniform("uAmbient");
    uDirectionalCount_ = uniform("uDirectionalCount");
    uDirections_ = uniform("uDirections");
    uDirectionalColors_ = uniform("uDirectionalColors");
    uPointCount_ = uniform("uPointCount");
    uPoints_ = uniform("uPoints");
    uPointColors_ = uniform("uPointColors");
    uPointCones_ = uniform("uPointCones");
    uLit_ = uniform("uLit");
    uTextured_ = uniform("uTextured");
    uTexture_ = uniform("uTexture");

    // The index into shapes_ is the MeshShape's value, and RenderCamera looks the mesh up by the
    // same cast.
    for (int s = 0; s < static_cast<int>(shapes_.size()); ++s)
        UploadMesh(shapes_[s], MeshData::Shape(static_cast<Render::MeshShape>(s)));
    UploadMesh(quad_, MeshData::Quad());
}

SceneRenderer::~SceneRenderer() {
    // The shapes are listed by hand, so one added to shapes_ needs its entry here too.
    for (Mesh* mesh : {&shapes_[0], &shapes_[1], &shapes_[2], &shapes_[3], &shapes_[4], &quad_}) {
        Gl::DeleteVertexArrays(1, &mesh->vao);
        Gl::DeleteBuffers(1, &mesh->vertexBuffer);
        Gl::DeleteBuffers(1, &mesh->indexBuffer);
    }
    for (auto& [key, b] : buffers_) Gl::DeleteBuffers(1, &b.buffer);
    for (auto& [key, t] : textures_) Gl::DeleteTextures(1, &t.id);
    Gl::DeleteProgram(program_);
}

// The vertex array object remembers the index buffer and the pointers of attributes 0 to 2, so a
// draw just binds it. The instance attributes are only switched on here; DrawBatches points them
// at a buffer before each draw.
void SceneRenderer::UploadMesh(Mesh& mesh, const MeshData& data) {
    Gl::GenVertexArrays(1, &mesh.vao);
    Gl::BindVertexArray(mesh.vao);
    Gl::GenBuffers(1, &mesh.vertexBuffer);
    Gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    Gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    Gl::GenBuffers(1, &mesh.indexBuffer);
    // Has to happen while the vertex array is bound, since this binding is stored in it.
    Gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    Gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    Gl::EnableVertexAttribArray(0);
    Gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(MeshData::Vertex, position)));
    Gl::EnableVertexAttribArray(1);
    Gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(MeshData::Vertex, normal)));
    Gl::EnableVertexAttribArray(2);
    Gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, uv)));
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    for (unsigned a = 3; a <= 10; ++a) {
        Gl::EnableVertexAttribArray(a);
        Gl::VertexAttribDivisor(a, 1);
    }
    mesh.indexCount = static_cast<int>(data.indices.size());
    // Unbound so that later buffer and attribute calls do not alter this mesh.
    Gl::BindVertexArray(0);
}

// Finds the buffer for one draw of one camera, making it at first use. The camera fills the upper
// 32 bits of the key and the slot the lower: camera 1, slot 2 is 0x100000002. In a steady scene a
// batch meets its own buffer again in the next frame, still filled.
SceneRenderer::InstanceBuffer& SceneRenderer::BufferFor(int cameraIndex, int slot) {
    InstanceBuffer& b = buffers_[(static_cast<std::uint64_t>(cameraIndex) << 32) | static_cast<std::uint32_t>(slot)];
    if (!b.buffer) Gl::GenBuffers(1, &b.buffer);
    return b;
}

// Binds again even after an upload, because UploadedTexture binds nothing when the picture is up
// to date. The texture goes to whichever unit is active.
unsigned SceneRenderer::TextureFor(const std::shared_ptr<Render::Texture2D>& texture) {
    const unsigned id = UploadedTexture(texture);
    Gl::BindTexture(GL_TEXTURE_2D, id);
    return id;
}

// Returns the GL texture for a picture and uploads it when its version differs from the one last
// sent. The pointer must not be null, as its version is read. A version of 0 in the entry stands
// for nothing uploaded yet.
unsigned SceneRenderer::UploadedTexture(const std::shared_ptr<Render::Texture2D>& texture) {
    GpuTexture& t = textures_[texture.get()];
    // A texture freed and another made at its address is a different picture.
    if (t.source.lock() != texture) t.version = 0;
    // An entry taken over from a freed texture keeps its GL name; the upload below replaces the
    // image behind it.
    if (!t.id) Gl::GenTextures(1, &t.id);
    if (t.version != texture->version()) {
        Gl::BindTexture(GL_TEXTURE_2D, t.id);
        // Rows of four-byte pixels are multiples of 4, so this fits any width. It is set each time
        // because it is context-wide state that other uploads may change.
        Gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        Gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       texture->pixels().data());
        const bool mips = texture->mipCount() > 1;
        if (mips) Gl::GenerateMipmap(GL_TEXTURE_2D);
        // Pixel art and GIF frames ask for point sampling, so their edges stay sharp when scaled.
        const bool point = texture->filter() == Render::TextureFilter::Point;
        // A mipmap filter is chosen just when there are mipmaps; with it on a texture that has
        // none, GL treats the texture as incomplete and samples black.
        const GLint minFilter =
            point ? (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST) : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        // Without clamping, linear filtering at a border would mix in pixels from the opposite
        // edge.
        Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = texture->version();
        // The entry watches the picture without keeping it alive, which lets Render notice when it
        // is gone.
        t.source = texture;
        ++counts_.uploads;
    }
    return t.id;
}

// Draws a whole frame into the window. The lists gathered here hold plain pointers to components
// and are rebuilt by the next call.
void SceneRenderer::Render(int width, int height) {
    counts_ = {};
    // Textures whose pictures are gone are freed.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A source that was never set counts as expired too; the version tells such an entry from
        // one whose picture has gone.
        if (it->second.source.expired() && it->second.version != 0) {
            Gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    Gl::Viewport(0, 0, width, height);
    // Clearing obeys the scissor box and the depth mask, and RenderCamera leaves its scissor test
    // on, so both are reset to clear the entire window.
    Gl::Disable(GL_SCISSOR_TEST);
    Gl::DepthMask(GL_TRUE);
    Gl::ClearColor(0, 0, 0, 1);
    Gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Render::Camera*> cameras;
    for (Render::Camera* c : Render::Camera::allCameras())
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    // Lower depths come first, so higher ones are drawn over them. Cameras of equal depth keep
    // their order in the list.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    lights_.clear();
    outlines_.clear();
    maps_.clear();
    routes_.clear();
    found_.clear();
    // One pass over the components finds all four kinds; the loop below sorts them into their
    // lists.
    drawnKinds_.FindAll(found_);
    for (void* p : found_) {
        auto* c = static_cast<Component*>(p);
        const std::type_info& type = typeid(*c);
        if (type == typeid(Render::Light)) {
            lights_.push_back(static_cast<Render::Light*>(c));
        } else if (type == typeid(Render::Outline)) {
            auto* outline = static_cast<Render::Outline*>(c);
            // Outlines that are off or have no width are dropped here, while lights, maps and
            // routes are checked where they are used. The transform is the key, so OutlineOf can
            // look it up while climbing the hierarchy; of two on one object the later found wins.
            if (outline->isActiveAndEnabled() && outline->outlineWidth() > 0.0f)
                outlines_[&outline->transform()] = outline;
        } else if (type == typeid(Minimap::MinimapRenderer)) {
            maps_.push_back(static_cast<Minimap::MinimapRenderer*>(c));
        } else if (type == typeid(Minimap::MinimapRoute)) {
            routes_.push_back(static_cast<Minimap::MinimapRoute*>(c));
        }
    }
    // Routes are drawn on maps alone, so without a map there is nothing to show them on.
    if (maps_.empty()) routes_.clear();
    // A map's camera draws only where a map view on a UI element shows it (in the UI's order, over what is
    // below it there), never over the whole screen, so a menu's background cannot cover it.
    mapViews_.clear();
    for (Minimap::MinimapRenderer* map : maps_)
        if (map->GetComponent<UI::Graphic>()) mapViews_.emplace_back(*map);
    // Has to come after mapViews_ is filled, since the test reads it.
    std::erase_if(cameras, [this](Render::Camera* c) { return IsMapViewCamera(*c); });
    // Starting from 0 each frame gives every map view the same buffers as last time, provided the
    // views are drawn in the same order.
    mapViewsDrawn_ = 0;
    Gl::UseProgram(program_);
    // Texture unit 0, the one DrawBatches makes active before it binds a texture.
    Gl::Uniform1i(uTexture_, 0);
    // The index is the place in the sorted list and selects the camera's instance buffers.
    for (std::size_t i = 0; i < cameras.size(); ++i) RenderCamera(*cameras[i], static_cast<int>(i));
    counts_.cameras = static_cast<int>(cameras.size());
    Gl::BindVertexArray(0);
    Gl::UseProgram(0);
}

// True for a camera with a MinimapCamera beside it, and for one that a map on a UI element names
// as its own. Each entry of mapViews_ is tested before use, as it may no longer refer to a map.
bool SceneRenderer::IsMapViewCamera(const Render::Camera& camera) const {
    if (camera.GetComponent<Minimap::MinimapCamera>()) return true;
    return std::any_of(mapViews_.begin(), mapViews_.end(),
                       [&](const auto& map) { return map && map->mapCamera.get() == &camera; });
}

// Call it after Render, whose lists of lights, outlines, maps and routes it uses. It clears and
// fills the camera's pixel rectangle. Viewport, scissor box, blending and depth settings stay as
// RenderCamera left them, so the caller has to set its own again.
void SceneRenderer::RenderMapView(Render::Camera& camera) {
    if (!camera.isActiveAndEnabled()) return;
    Gl::UseProgram(program_);
    Gl::Uniform1i(uTexture_, 0);
    // Instance buffers of their own, after the screen's cameras'.
    RenderCamera(camera, kMapViewBufferBase + mapViewsDrawn_++);
    ++counts_.cameras;
    Gl::BindVertexArray(0);
    Gl::UseProgram(0);
}

// An outline outlines the renderers of its object and of the objects below it.
const Render::Outline* SceneRenderer::OutlineOf(const Render::Renderer& renderer) const {
    if (outlines_.empty()) return nullptr;
    // Climbs from the renderer's own transform to the root, so the nearest outline wins over one
    // further up.
    for (const Transform* t = &renderer.transform(); t; t = t->parent())
        if (auto it = outlines_.find(t); it != outlines_.end()) return it->second;
    return nullptr;
}

// Draws one camera's picture in fixed order: clear, lights, sorting into batches, silhouettes,
// solid shapes, sprites, map overlay. `cameraIndex` must differ between the cameras of a frame, or
// they would overwrite each other's instance buffers.
void SceneRenderer::RenderCamera(Render::Camera& camera, int cameraIndex) {
    Rect r = camera.pixelRect();
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    const int w = static_cast<int>(std::lround(r.width)), h = static_cast<int>(std::lround(r.height));
    // An empty rectangle ends here before any GL state changes; DrawMapOverlay also divides by
    // both sizes.
    if (w <= 0 || h <= 0) return;
    Gl::Viewport(x, y, w, h);
    // The viewport alone does not limit a clear, so without the scissor box this camera would wipe
    // the others' pictures.
    Gl::Enable(GL_SCISSOR_TEST);
    Gl::Scissor(x, y, w, h);
    const Color clear = camera.clearColor;
    Gl::ClearColor(clear.r, clear.g, clear.b, clear.a);
    Gl::DepthMask(GL_TRUE);
    Gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Matrix4x4 viewProjection = ViewProjection(camera);
    float vp[16];
    StoreColumnMajor(viewProjection, vp);
    Gl::UniformMatrix4fv(uViewProjection_, 1, GL_FALSE, vp);

    // Lights.
    float directions[kMaxDirectional * 3] = {}, directionalColors[kMaxDirectional * 3] = {};
    // Zeroed because the arrays are sent at full length below; the counts tell the shader how many
    // entries to read.
    float points[kMaxPoints * 4] = {}, pointColors[kMaxPoints * 3] = {}, cones[kMaxPoints * 4] = {};
    int directionalCount = 0, pointCount = 0;
    for (Render::Light* light : lights_) {
        // The culling mask applies to lights as well: a light on a layer this camera does not show
        // gives it no light.
        if (!light->isActiveAndEnabled() || !Sees(camera, light->sceneObject())) continue;
        Color c = LightColor(*light);
        if (light->type == Render::LightType::Directional) {
            // Goes on rather than stopping, as a later light may be of the other sort, which still
            // has room.
            if (directionalCount == kMaxDirectional) continue;
            // Forward is the way the light shines, and the shader wants the way back to it: a
            // light shining along (0,-1,0) is stored as (0,1,0).
            Vector3 towards = light->transform().forward() * -1.0f;
            std::memcpy(&directions[directionalCount * 3], &towards.x, 3 * sizeof(float));
            float rgb[3] = {c.r, c.g, c.b};
            std::memcpy(&directionalColors[directionalCount * 3], rgb, sizeof rgb);
            ++directionalCount;
        } else {
            if (pointCount == kMaxPoints) continue;
            Vector3 p = light->transform().position();
            // The range has a floor because the shader divides the distance by it.
            float entry[4] = {p.x, p.y, p.z, std::max(light->range, 1e-3f)};
            std::memcpy(&points[pointCount * 4], entry, sizeof entry);
            float rgb[3] = {c.r, c.g, c.b};
            std::memcpy(&pointColors[pointCount * 3], rgb, sizeof rgb);
            Vector3 f = light->transform().forward();
            const bool spot = light->type == Render::LightType::Spot;
            // A spot angle of 60 degrees is stored as cos(30) = 0.866. For a point light -2 lies
            // below every possible cosine, so the cone term is 1 in all directions.
            float cone[4] = {f.x, f.y, f.z, spot ? std::cos(0.5f * light->spotAngle * FloatMath::Deg2Rad) : -2.0f};
            std::memcpy(&cones[pointCount * 4], cone, sizeof cone);
            ++pointCount;
        }
    }
    const Color ambient = Render::Lighting::ambientColor();
    // Reads three floats from r onwards, so r, g and b have to lie side by side.
    Gl::Uniform3fv(uAmbient_, 1, &ambient.r);
    Gl::Uniform1i(uDirectionalCount_, directionalCount);
    Gl::Uniform3fv(uDirections_, kMaxDirectional, directions);
    Gl::Uniform3fv(uDirectionalColors_, kMaxDirectional, directionalColors);
    Gl::Uniform1i(uPointCount_, pointCount);
    Gl::Uniform4fv(uPoints_, kMaxPoints, points);
    Gl::Uniform3fv(uPointColors_, kMaxPoints, pointColors);
    Gl::Uniform4fv(uPointCones_, kMaxPoints, cones);

    // What this camera sees, by shape.
    std::vector<Batch> meshes(shapes_.size()), outlines(shapes_.size()), sprites;
    // One batch per shape, found by index; those left empty cost no draw. Sprite batches are added
    // as their textures turn up.
    for (std::size_t s = 0; s < shapes_.size(); ++s) meshes[s].mesh = outlines[s].mesh = &shapes_[s];
    for (Render::Renderer* renderer : Render::Renderer::enabledRenderers()) {
        const SceneObject& object = renderer->sceneObject();
        if (!object.activeInHierarchy() || !Sees(camera, object)) continue;
        if (auto* mesh = dynamic_cast<Render::MeshRenderer*>(renderer)) {
            const auto shape = static_cast<std::size_t>(mesh->shape);
            // A shape value without a mesh is passed over instead of reading beyond the list.
            if (shape >= shapes_.size()) continue;
            const Matrix4x4 model = renderer->transform().localToWorldMatrix();
            if (!OutsideView(viewProjection, model))
                meshes[shape].instances.push_back(MakeInstance(model, renderer->DrawColor()));
            // Tested apart from the object itself, because the grown silhouette can still reach
            // into the picture when the object does not.
            if (const Render::Outline* outline = OutlineOf(*renderer)) {
                const Matrix4x4 grown = Grown(*renderer, outline->outlineWidth());
                if (!OutsideView(viewProjection, grown))
                    outlines[shape].instances.push_back(MakeInstance(grown, outline->outlineColor()));
            }
        } else if (auto* sprite = dynamic_cast<Render::SpriteRenderer*>(renderer)) {
            if (!sprite->sprite()) continue;
            // The quad is one unit wide and high, so scaling by the sprite's size gives its true
            // extent. A flip is a negative scale, which also reverses the turn of the triangles;
            // sprites are therefore drawn without culling.
            Vector2 size = sprite->sprite()->worldSize();
            Matrix4x4 model =
                renderer->transform().localToWorldMatrix() *
                Matrix4x4::Scale({sprite->flipX ? -size.x : size.x, sprite->flipY ? -size.y : size.y, 1.0f});
            if (OutsideView(viewProjection, model)) continue;
            const auto& texture = sprite->sprite()->texture;
            // One batch per texture, since a draw call has just one texture bound. Batches are
            // drawn in the order their textures were first met.
            auto batch =
                std::find_if(sprites.begin(), sprites.end(), [&](const Batch& b) { return b.texture == texture; });
            if (batch == sprites.end()) {
                sprites.push_back({&quad_, texture, {}});
                // Adding may move the vector's storage, so the iterator is taken anew.
                batch = sprites.end() - 1;
            }
            batch->instances.push_back(MakeInstance(model, sprite->color * renderer->DrawColor()));
        }
    }

    // Runs on through all the DrawBatches calls of this camera, so that no two batches share an
    // instance buffer.
    int slot = 0;
    Gl::Enable(GL_DEPTH_TEST);
    Gl::DepthFunc(GL_LEQUAL);
    Gl::Enable(GL_BLEND);
    Gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl::Enable(GL_CULL_FACE);
    Gl::FrontFace(GL_CW);  // the view's mirror turns outward faces clockwise on screen
    // DrawBatches switches this on for a textured batch and off again after it, so 0 is the
    // resting state.
    Gl::Uniform1i(uTextured_, 0);
    // Silhouettes first: only their back shell shows, as a rim around the object drawn over them.
    Gl::CullFace(GL_FRONT);
    Gl::Uniform1i(uLit_, 0);
    DrawBatches(outlines, cameraIndex, slot);
    // Solid shapes show their front faces again and cover the middle of the silhouettes.
    Gl::CullFace(GL_BACK);
    Gl::Uniform1i(uLit_, 1);
    DrawBatches(meshes, cameraIndex, slot);
    // Sprites are flat and may be flipped: both sides, blended over what is behind.
    Gl::Disable(GL_CULL_FACE);
    // Sprites are still tested against the solid shapes, but write no depth, so the transparent
    // parts of one cannot hide another.
    Gl::DepthMask(GL_FALSE);
    Gl::Uniform1i(uLit_, 0);
    DrawBatches(sprites, cameraIndex, slot);
    // Comes last because it replaces the view-projection and does not put the camera's back. It
    // also relies on the state set for sprites: unlit, blended and without culling.
    DrawMapOverlay(camera, w, h, cameraIndex, slot);
    Gl::DepthMask(GL_TRUE);
}

// On a map camera: the shown routes as lines, then the map items (highlights pinned to the border), flat
// over the camera's picture in its pixels.
void SceneRenderer::DrawMapOverlay(Render::Camera& camera, int width, int height, int cameraIndex, int& slot) {
    std::vector<const Minimap::MinimapRenderer*> maps;
    for (auto* map : maps_)
        if (map->isActiveAndEnabled() && map->mapCamera.get() == &camera) maps.push_back(map);
    // A camera that belongs to no active map leaves here with nothing changed.
    if (maps.empty()) return;

    // On a picture 200 pixels wide, x = 0 goes to -1, x = 50 to 2 / 200 * 50 - 1 = -0.5 and x =
    // 200 to 1.
    Matrix4x4 pixels = Matrix4x4::zero();  // camera pixels to clip space
    pixels.m[0][0] = 2.0f / static_cast<float>(width);
    pixels.m[1][1] = 2.0f / static_cast<float>(height);
    pixels.m[2][2] = 1.0f;
    pixels.m[0][3] = pixels.m[1][3] = -1.0f;
    pixels.m[3][3] = 1.0f;
    float vp[16];
    StoreColumnMajor(pixels, vp);
    Gl::UniformMatrix4fv(uViewProjection_, 1, GL_FALSE, vp);
    // With no depth test the drawing order alone decides what lies on top.
    Gl::Disable(GL_DEPTH_TEST);
    auto toPixels = [&](const Vector3& world) {
        Vector3 v = camera.WorldToViewportPoint(world);
        return Vector2(v.x * static_cast<float>(width), v.y * static_cast<float>(height));
    };
    // Map pixels per world unit at a point: the camera's scale there (perspective maps shrink with distance).
    auto scaleAt = [&](const Vector3& world) {
        // Projects the point and its neighbour one unit along the camera's right and takes the
        // distance. An orthographic size of 50 on a picture 200 pixels high shows 100 units, which
        // makes 2 pixels per unit.
        return (toPixels(world + camera.transform().right()) - toPixels(world)).magnitude();
    };
    // The unit quad is scaled, then turned, then moved to its centre; in another order the turn
    // would skew it or swing it around the corner of the picture.
    auto flat = [](const Vector2& centre, float degrees, float sx, float sy) {
        return Matrix4x4::Translate({centre.x, centre.y, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, degrees)) *
               Matrix4x4::Scale({sx, sy, 1});
    };

    std::vector<Batch> lines(1);
    lines[0].mesh = &quad_;
    for (auto* route : routes_) {
        // Inactive routes, hidden ones and those without a current route all end up as null and
        // are skipped.
        const Minimap::Route* r = route->isActiveAndEnabled() && route->isVisible() ? route->currentRoute() : nullptr;
        if (!r) continue;
        // Written as i + 1 < size because size - 1 would wrap around for an empty route; a single
        // point gives no line.
        for (std::size_t i = 0; i + 1 < r->points.size(); ++i) {
            Vector2 a = toPixels(r->points[i]), b = toPixels(r->points[i + 1]);
            Vector2 d = b - a;
            float length = d.magnitude();
            // Points that fall on the same pixel position have no direction to turn the line to.
            if (length < 1e-3f) continue;
            // From (10,10) to (10,30) the length is 20 and the angle 90 degrees; with a line width
            // of 4 the piece is a 24 by 4 quad centred on (10,20).
            float angle = std::atan2(d.y, d.x) * FloatMath::Rad2Deg;
            // Each piece a line width longer, so that the bends have no gaps.
            lines[0].instances.push_back(
                MakeInstance(flat((a + b) * 0.5f, angle, length + route->lineWidth, route->lineWidth), kRouteColor));
        }
    }
    // Drawn before the items are, so that the items lie over the routes.
    DrawBatches(lines, cameraIndex, slot);

    std::vector<Batch> items;
    // Positive angles turn counter-clockwise in the picture, hence the item's rotation is
    // subtracted: with the camera at 0, an item at 90 is turned by -90, a quarter clockwise.
    const float cameraHeading = camera.transform().eulerAngles().y;
    for (const auto* map : maps) {
        for (Minimap::MinimapItem* item : Minimap::MinimapItem::enabledItems()) {
            Vector2 at;
            bool pinned = false;
            // The map decides whether and where an item shows. `pinned` is not needed further, as
            // a pinned item is drawn like the others at the place it was given.
            if (!item->sprite || !map->TryGetViewportPosition(*item, at, pinned)) continue;
            const Vector3 position = item->transform().position();
            // Measured at the item's own place in the world, even when the map has moved its mark
            // elsewhere.
            const float scale = scaleAt(position);
            Vector2 centre(at.x * static_cast<float>(width), at.y * static_cast<float>(height));
            // Headings turn clockwise on the map, as seen by the camera.
            Matrix4x4 model =
                flat(centre, cameraHeading - item->mapRotation(), item->size.x * scale, item->size.z * scale);
            const auto& texture = item->sprite->texture;
            auto batch = std::find_if(items.begin(), items.end(), [&](const Batch& b) { return b.texture == texture; });
            if (batch == items.end()) {
                items.push_back({&quad_, texture, {}});
                batch = items.end() - 1;
            }
            batch->instances.push_back(MakeInstance(model, item->color));
        }
    }
    DrawBatches(items, cameraIndex, slot);
    Gl::Enable(GL_DEPTH_TEST);
}

// Draws each non-empty batch with one instanced call. A slot is used up per drawn batch, so when
// one becomes empty the later ones move to other buffers; the comparison with the uploaded copy
// notices that, and they are sent again.
void SceneRenderer::DrawBatches(std::vector<Batch>& batches, int cameraIndex, int& slot) {
    for (Batch& batch : batches) {
        if (batch.instances.empty()) continue;
        InstanceBuffer& buffer = BufferFor(cameraIndex, slot++);
        // The vertex array comes first, since the pointers set below are recorded in it.
        Gl::BindVertexArray(batch.mesh->vao);
        // Both the upload and the attribute pointers act on the buffer bound here.
        Gl::BindBuffer(GL_ARRAY_BUFFER, buffer.buffer);
        const std::size_t bytes = batch.instances.size() * sizeof(Instance);
        // The counts are compared first, so memcmp does not read past the shorter list.
        const bool same = buffer.uploaded.size() == batch.instances.size() &&
                          std::memcmp(buffer.uploaded.data(), batch.instances.data(), bytes) == 0;
        if (!same) {
            if (batch.instances.size() > buffer.capacity) {
                // Room for twice the need, so a slowly growing batch does not allocate each frame:
                // 10 instances reserve 20, and the next allocation comes at 21.
                buffer.capacity = batch.instances.size() * 2;
                Gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity * sizeof(Instance)), nullptr,
                               GL_DYNAMIC_DRAW);
            }
            // A new allocation has no content yet, so the whole batch is sent, not just the part
            // that changed.
            Gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.instances.data());
            // The copy has to mirror the GL buffer exactly, or a later change could be taken for
            // no change.
            buffer.uploaded = batch.instances;
            ++counts_.uploads;
        }
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        // A matrix attribute is set column by column: locations 3 to 6, at 0, 16, 32 and 48 bytes
        // into the model. The pointers are set for every draw because batches with different
        // instance buffers share one mesh.
        for (unsigned c = 0; c < 4; ++c)
            Gl::VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<void*>(offsetof(Instance, model) + c * 4 * sizeof(float)));
        // Three columns of three floats, so locations 7 to 9 are 12 bytes apart.
        for (unsigned c = 0; c < 3; ++c)
            Gl::VertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<void*>(offsetof(Instance, normal) + c * 3 * sizeof(float)));
        Gl::VertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, color)));
        if (batch.texture) {
            // The unit has to be active before TextureFor binds, as binding goes to the active
            // unit.
            Gl::ActiveTexture(GL_TEXTURE0);
            TextureFor(batch.texture);
            Gl::Uniform1i(uTextured_, 1);
        }
        // The null pointer is an offset of 0 into the index buffer that the vertex array holds.
        Gl::DrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                  static_cast<GLsizei>(batch.instances.size()));
        // Put back to 0, or the next batch without a texture would sample this one.
        if (batch.texture) Gl::Uniform1i(uTextured_, 0);
        ++counts_.drawCalls;
        counts_.objects += static_cast<int>(batch.instances.size());
    }
}

}  // namespace Engine::Window
