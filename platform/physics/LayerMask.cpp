/*
 * Maps layers 0 to 31 to names through one shared table, filled with the built-in names on first
 * use. Renaming a layer affects later lookups, while masks already computed keep their bits.
 */
#include "platform/physics/LayerMask.h"

#include "platform/core/Debug.h"

#include <array>

namespace Engine {
namespace {

std::array<std::string, 32> BuiltInNames() {
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = BuiltInNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    // When two layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        // Unknown names add no bit; with the built-in names, "Water" and "UI" give 16 | 32 = 48.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("LayerMask::SetLayerName: layer " + std::to_string(layer) + " is not 0 to 31");
        return;
    }
    Names()[static_cast<std::size_t>(layer)] = std::string(name);
}

void LayerMask::ResetNames() { Names() = BuiltInNames(); }

}  // namespace Engine
