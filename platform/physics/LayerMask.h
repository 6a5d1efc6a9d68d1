#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// A set of collision layers as a bit mask (bit n stands for layer n), and the project's layer names.
// Built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the project
// names its own layers once at start-up with SetLayerName.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // The layer with this name, -1 when none has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty when it has none or is not 0 to 31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    // Names a layer (0 to 31; others are refused with an error line). An empty name clears it.
    static void SetLayerName(int layer, std::string_view name);
    // Back to the built-in names only (test hosts, through the physics reset).
    static void ResetNames();
};

}  // namespace Engine
