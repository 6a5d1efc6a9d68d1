/*
 * Stateless helpers for rounding and formatting numbers, walking transform hierarchies and drawing
 * the edges of a box with debug lines. The hierarchy helpers work on the live tree and return
 * plain pointers to its transforms. Both box-drawing calls only choose twelve colours and leave
 * the geometry to DrawBoxEdges.
 */
#include "game/core/MyExtensions.h"

#include "platform/render/DebugLines.h"
#include "platform/runtime/Decimal.h"
#include "platform/runtime/Number.h"

#include <array>
#include <utility>

namespace Tollmere {

// For example, 2.675 is stored slightly below that value, yet gives 2.68 at two places. Exact
// halves go to the even digit, so 0.125 gives 0.12.
float MyExtensions::RoundToPlaces(float value, int precision) {
    // Through decimal so that the float's 7 significant digits round as written, not as stored.
    return Engine::Decimal::Round(Engine::Decimal::FromFloat(value), precision, Engine::MidpointRounding::ToEven)
        .ToFloat();
}

Engine::Vector3 MyExtensions::RoundToPlaces(const Engine::Vector3& value, int precision) {
    return {RoundToPlaces(value.x, precision), RoundToPlaces(value.y, precision), RoundToPlaces(value.z, precision)};
}

// Sets the object itself first, then its whole subtree, one recursion level per depth of the
// hierarchy.
void MyExtensions::SetLayerRecursive(Engine::SceneObject& object, int layer) {
    object.SetLayer(layer);
    Engine::Transform& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) SetLayerRecursive(transform.GetChild(i)->sceneObject(), layer);
}

// Direct children only, in child index order.
std::vector<Engine::Transform*> MyExtensions::GetChildren(const Engine::Transform& transform) {
    std::vector<Engine::Transform*> children;
    children.reserve(static_cast<std::size_t>(transform.childCount()));
    for (int i = 0; i < transform.childCount(); ++i) children.push_back(transform.GetChild(i));
    return children;
}

namespace {
// Depth first, with each child added after its own descendants: if A holds B and C is A's sibling,
// the order is B, A, C. The starting transform is not in the list.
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

// The digits part follows "0.", so "00" makes the format "0.00".
std::string MyExtensions::ToMyFormat(float value, std::string_view digitsFormat) {
    std::string format = "0.";
    format += digitsFormat;
    return Engine::Number::ToString(value, format);
}

namespace {

using EdgeColors = std::array<Engine::Color, 12>;

// Colours are used in drawing order: 0 to 3 for the bottom face, 4 to 7 for the top face, 8 to 11
// for the uprights.
void DrawBoxEdges(const Engine::Bounds& bounds, const EdgeColors& colors, float duration) {
    const Engine::Vector3 min = bounds.min(), max = bounds.max();
    // The four corners of a face, round from the minimum corner.
    const std::array<std::pair<float, float>, 4> corners = {
        {{min.x, min.z}, {max.x, min.z}, {max.x, max.z}, {min.x, max.z}}};
    std::size_t edge = 0;
    for (float y : {min.y, max.y})
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& [x0, z0] = corners[i];
            // The modulo joins the last corner back to the first, closing the face.
            const auto& [x1, z1] = corners[(i + 1) % corners.size()];
            Engine::Render::DebugLines::Draw({x0, y, z0}, {x1, y, z1}, colors[edge++], duration);
        }
    for (const auto& [x, z] : corners)
        Engine::Render::DebugLines::Draw({x, min.y, z}, {x, max.y, z}, colors[edge++], duration);
}

}  // namespace

void MyExtensions::DrawDebug(const Engine::Bounds& bounds, float howLong) {
    using Engine::Color;
    // Bottom and top share the same four colours, so parallel edges above each other match, while
    // each upright has its own and shows which corner it stands on.
    const EdgeColors colors = {Color::blue(),  Color::red(),  Color::yellow(), Color::magenta(),
                               Color::blue(),  Color::red(),  Color::yellow(), Color::magenta(),
                               Color::white(), Color::gray(), Color::green(),  Color::cyan()};
    DrawBoxEdges(bounds, colors, howLong);
}

void MyExtensions::DrawGizmos(const Engine::Bounds& bounds) {
    EdgeColors colors;
    colors.fill(Engine::Color::yellow());
    DrawBoxEdges(bounds, colors, 0);
}

}  // namespace Tollmere
