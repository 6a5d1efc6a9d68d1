/*
 * Keeps the list of enabled renderers and answers what each one draws with: its materials,
 * colours, float values and world box. Enabling and disabling maintain the list. Colour and float
 * reads try the renderer's overrides first, then its first material. `SetSharedMaterial` and
 * `material()` cooperate through `instanced_`, which records whether the first slot already holds
 * a private copy.
 */
#include "platform/render/Renderer.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Shader.h"

namespace Engine::Render {
namespace {
std::vector<Renderer*>& Enabled() {
    // Built on the first call, so a renderer enabled during static initialisation still finds a
    // constructed list.
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

const std::vector<Renderer*>& Renderer::enabledRenderers() { return Enabled(); }
void Renderer::OnEnable() { Enabled().push_back(this); }
void Renderer::OnDisable() { std::erase(Enabled(), this); }

// Read for every renderer in every frame: no shared pointer copied, and no lookup without overrides.
Color Renderer::DrawColor() const {
    static const int id = Shader::PropertyToID("_Color");
    if (const Color* tint = overrides_.FindColor(id)) return *tint;
    const Material* m = materials_.empty() ? nullptr : materials_.front().get();
    return m ? m->color() : Color::white();
}

Bounds Renderer::bounds() const {
    Matrix4x4 m = transform().localToWorldMatrix();
    Vector3 c = localBounds.center, e = localBounds.extents;
    // Starts as a point at the transformed centre, which lies inside the result; starting at the
    // world origin would stretch the box to reach it.
    Bounds world(m.MultiplyPoint3x4(c), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        // The three low bits of `i` pick the sign per axis: 5 is binary 101, giving +x, -y, +z.
        Vector3 corner(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
        world.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return world;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    // The new material may be shared with others, so the next `material()` call must copy it
    // before handing it out.
    instanced_ = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_.front()) return nullptr;
    if (!instanced_) {
        auto copy = std::make_shared<Material>(*materials_.front());
        copy->SetName(copy->name() + " (Instance)");
        materials_.front() = std::move(copy);
        instanced_ = true;
    }
    return materials_.front();
}

Color Renderer::EffectiveColor(int propertyId) const {
    if (overrides_.HasColor(propertyId)) return overrides_.GetColor(propertyId);
    auto m = sharedMaterial();
    // Without a material this falls back to clear, whereas `DrawColor` falls back to white.
    return m ? m->GetColor(propertyId) : Color::clear();
}

float Renderer::EffectiveFloat(int propertyId) const {
    if (overrides_.HasFloat(propertyId)) return overrides_.GetFloat(propertyId);
    auto m = sharedMaterial();
    return m ? m->GetFloat(propertyId) : 0.0f;
}

void MeshRenderer::Awake() {
    if (sharedMaterial()) return;
    auto own = Material::Create(sceneObject().name());
    own->SetMainColor(materialColor);
    SetSharedMaterial(std::move(own));
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    // Reads the member because the parameter has been moved from; a null sprite shrinks the local
    // box to a point.
    Vector2 s = sprite_ ? sprite_->worldSize() : Vector2::zero();
    localBounds = Bounds(Vector3::zero(), Vector3(s.x, s.y, 0.0f));
}

}  // namespace Engine::Render
