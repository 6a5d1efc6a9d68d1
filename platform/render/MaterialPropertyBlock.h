#pragma once

#include "platform/core/Color.h"

#include <unordered_map>

namespace Engine::Render {

// Float and colour values by shader property id (Shader::PropertyToID). A material keeps its own; a
// renderer can carry one as overrides on top of its materials.
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float value) { floats_[id] = value; }
    void SetColor(int id, const Color& value) { colors_[id] = value; }
    bool HasFloat(int id) const { return floats_.count(id) != 0; }
    bool HasColor(int id) const { return colors_.count(id) != 0; }
    // 0 / clear black when missing.
    float GetFloat(int id) const {
        auto it = floats_.find(id);
        return it == floats_.end() ? 0.0f : it->second;
    }
    Color GetColor(int id) const {
        auto it = colors_.find(id);
        return it == colors_.end() ? Color::clear() : it->second;
    }
    // The colour set for `id`, or none: one lookup, and none at all while no colour is set.
    const Color* FindColor(int id) const {
        if (colors_.empty()) return nullptr;
        auto it = colors_.find(id);
        return it == colors_.end() ? nullptr : &it->second;
    }
    bool isEmpty() const { return floats_.empty() && colors_.empty(); }
    void Clear() {
        floats_.clear();
        colors_.clear();
    }

private:
    std::unordered_map<int, float> floats_;
    std::unordered_map<int, Color> colors_;
};

}  // namespace Engine::Render
