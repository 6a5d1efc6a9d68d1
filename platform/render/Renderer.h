#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <vector>

namespace Engine::Render {

// Base of what draws: materials, per-renderer overrides and bounds. The window draws from this state;
// headless runs keep only the state.
class Renderer : public Behaviour {
public:
    // The box the renderer's shape occupies in its object's local space.
    Bounds localBounds{Vector3::zero(), Vector3::one()};

    // World-space axis-aligned box around the local box as the object's transform places it.
    Bounds bounds() const;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made on first use so changes stay local.
    // None when it has no material.
    std::shared_ptr<Material> material();

    // Overrides on top of the materials (a tint for one renderer, say), by property id.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { overrides_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = overrides_; }
    bool HasPropertyBlock() const { return !overrides_.isEmpty(); }
    // The value used for drawing: the override when set, else the first material's.
    Color EffectiveColor(int propertyId) const;
    float EffectiveFloat(int propertyId) const;
    // The colour drawn: the "_Color" override when set, else the first material's main colour (white
    // without a material).
    Color DrawColor() const;

    // Every enabled renderer, in the order they were enabled.
    static const std::vector<Renderer*>& enabledRenderers();

protected:
    // Subclasses that override these call them.
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool instanced_ = false;
    MaterialPropertyBlock overrides_;
};

enum class MeshShape { Box, Plane, Sphere, Cylinder, Capsule };

// Draws one of the built-in shapes, sized by its object's scale, in its material's colour. Every shape
// fits the unit box around the origin; the plane is that box's floor-level square (y = 0, facing up).
// Built from scene data, it makes a material of its own in `materialColor` unless it has one.
class MeshRenderer : public Renderer {
public:
    MeshShape shape = MeshShape::Box;
    Color materialColor = Color::white();

protected:
    void Awake() override;
};

// Draws a sprite tinted by `color`; its local box is the sprite's size in the XY plane.
class SpriteRenderer : public Renderer {
public:
    Color color = Color::white();
    bool flipX = false, flipY = false;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);

private:
    std::shared_ptr<Sprite> sprite_;
};

}  // namespace Engine::Render
