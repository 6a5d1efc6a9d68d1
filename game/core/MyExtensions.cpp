#include "game/core/MyExtensions.h"

#include "platform/runtime/Decimal.h"
#include "platform/runtime/Number.h"

namespace Tollmere {

float MyExtensions::RoundToPlaces(float value, int precision) {
    // Through decimal so that the float's 7 significant digits round as written, not as stored.
    return Engine::Decimal::Round(Engine::Decimal::FromFloat(value), precision, Engine::MidpointRounding::ToEven).ToFloat();
}

Engine::Vector3 MyExtensions::RoundToPlaces(const Engine::Vector3& value, int precision) {
    return {RoundToPlaces(value.x, precision), RoundToPlaces(value.y, precision), RoundToPlaces(value.z, precision)};
}

void MyExtensions::SetLayerRecursive(Engine::SceneObject& object, int layer) {
    object.SetLayer(layer);
    Engine::Transform& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) SetLayerRecursive(transform.GetChild(i)->sceneObject(), layer);
}

std::vector<Engine::Transform*> MyExtensions::GetChildren(const Engine::Transform& transform) {
    std::vector<Engine::Transform*> children;
    children.reserve(static_cast<std::size_t>(transform.childCount()));
    for (int i = 0; i < transform.childCount(); ++i) children.push_back(transform.GetChild(i));
    return children;
}

namespace {
void AppendDescendants(const Engine::Transform& transform, std::vector<Engine::Transform*>& out) {
    for (int i = 0; i < transform.childCount(); ++i) {
        Engine::Transform* child = transform.GetChild(i);
        AppendDescendants(*child, out);
        out.push_back(child);
    }
}
}  // namespace

std::vector<Engine::Transform*> MyExtensions::GetAllChildren(const Engine::Transform& transform) {
    std::vector<Engine::Transform*> all;
    AppendDescendants(transform, all);
    return all;
}

std::string MyExtensions::ToMyFormat(float value, std::string_view digitsFormat) {
    std::string format = "0.";
    format += digitsFormat;
    return Engine::Number::ToString(value, format);
}

}  // namespace Tollmere
