/*
 * Registers the minimap component types, tying each field name used in scene data to a member of
 * its class. Ordinary fields are bound by member pointer, while the road network's graph goes
 * through a custom reader, because the scene holds a resource name and not the graph itself.
 */
#include "platform/minimap/SceneTypes.h"

#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/minimap/RoadNetwork.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/SceneValue.h"

namespace Engine::Minimap {

void RegisterSceneTypes() {
    ComponentRegistry::Register<MinimapItem>(
        "MinimapItem", [](auto& f) { f.Field("size", &MinimapItem::size).Field("color", &MinimapItem::color); });
    ComponentRegistry::Register<MinimapRenderer>("MinimapRenderer",
                                                 [](auto& f) { f.Field("mapCamera", &MinimapRenderer::mapCamera); });
    ComponentRegistry::Register<MinimapCamera>("MinimapCamera", [](auto& f) {
        f.Field("height", &MinimapCamera::height).Field("followRotation", &MinimapCamera::followRotation);
    });
    ComponentRegistry::Register<MinimapRoute>("MinimapRoute", [](auto& f) {
        f.Field("lineWidth", &MinimapRoute::lineWidth)
            .Field("recalculateDistance", &MinimapRoute::recalculateDistance)
            .Field("network", &MinimapRoute::network);
    });
    ComponentRegistry::Register<RoadNetwork>("RoadNetwork", [](auto& f) {
        f.Custom("graph", [](RoadNetwork& network, const SceneValue& value, FieldReader& reader) {
            std::string name;
            // A failed load is not passed on to the reader: the loader logs it and the network
            // keeps whatever graph it had.
            if (SceneFields::ReadValue(value, name, reader)) network.LoadFromResources(name);
        });
    });
}

}  // namespace Engine::Minimap
