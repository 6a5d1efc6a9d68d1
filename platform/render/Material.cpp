/*
 * Resolves property names to ids and sends each colour write through SetColor by id, where the
 * cached main colour is kept in step with the table.
 */
#include "platform/render/Material.h"

#include "platform/render/Shader.h"

namespace Engine::Render {

void Material::SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
float Material::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
void Material::SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
Color Material::GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
bool Material::HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

namespace {
int MainColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
}  // namespace

void Material::SetColor(int id, const Color& value) {
    properties_.SetColor(id, value);
    // A colour written to properties_ without passing here would leave color() returning the old
    // value.
    if (id == MainColorId()) mainColor_ = value;
}

void Material::SetMainColor(const Color& value) { SetColor(MainColorId(), value); }

}  // namespace Engine::Render
