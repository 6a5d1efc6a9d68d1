#pragma once

#include "platform/core/Color.h"
#include "platform/render/MaterialPropertyBlock.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Render {

// A material as state: a name, a shader name and float and colour properties by id or name. Shared by
// the renderers that use it; copying makes an independent instance.
class Material {
public:
    explicit Material(std::string name = "Material", std::string shader = "Standard")
        : name_(std::move(name)), shader_(std::move(shader)) {}
    static std::shared_ptr<Material> Create(std::string name, std::string shader = "Standard") {
        return std::make_shared<Material>(std::move(name), std::move(shader));
    }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }

    void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
    void SetFloat(std::string_view name, float value);
    float GetFloat(int id) const { return properties_.GetFloat(id); }
    float GetFloat(std::string_view name) const;
    void SetColor(int id, const Color& value);
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(int id) const { return properties_.GetColor(id); }
    Color GetColor(std::string_view name) const;
    bool HasProperty(int id) const { return properties_.HasFloat(id) || properties_.HasColor(id); }
    bool HasProperty(std::string_view name) const;

    // The main colour ("_Color"), white until set.
    Color color() const { return mainColor_; }
    void SetMainColor(const Color& value);

private:
    std::string name_;
    std::string shader_;
    MaterialPropertyBlock properties_;
    // "_Color" as set through SetColor, kept beside the table so that drawing reads it without a lookup.
    Color mainColor_ = Color::white();
};

}  // namespace Engine::Render
