#include "platform/render/Material.h"

#include "platform/render/Shader.h"

namespace Engine::Render {

void Material::SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
float Material::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
void Material::SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
Color Material::GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
bool Material::HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

Color Material::color() const {
    static const int id = Shader::PropertyToID("_Color");
    return properties_.HasColor(id) ? properties_.GetColor(id) : Color::white();
}

void Material::SetMainColor(const Color& value) {
    static const int id = Shader::PropertyToID("_Color");
    properties_.SetColor(id, value);
}

}  // namespace Engine::Render
