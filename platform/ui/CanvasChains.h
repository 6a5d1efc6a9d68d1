#pragma once

#include <unordered_map>
#include <vector>

namespace Engine {
class Transform;
}  // namespace Engine

namespace Engine::UI {

class CanvasGroup;
class Graphic;

// What the parents of a UI element decide for it: whether canvases draw it and how far canvas groups fade
// it. Each parent chain is walked once per instance, so a pass over many elements (a frame's drawing, a
// raycast) keeps one; enabled flags and alphas are still read when asked. The hierarchy must not change
// while an instance is in use: `Clear` it, or make a new one, for the next pass.
class CanvasChains {
public:
    // Active, enabled, and under canvases that are all active and enabled (false under none).
    bool IsDrawn(const Graphic& graphic);
    bool UnderDrawingCanvases(const Transform& transform);
    // The product of the enabled groups from `transform` up, nearest first.
    float GroupAlpha(const Transform& transform);
    void Clear() { ancestry_.clear(); }

private:
    struct Ancestry {
        bool canvas = false;                // under a canvas (or on one)
        bool blocked = false;               // a canvas on the way up is inactive or disabled
        const Transform* groups = nullptr;  // the nearest transform from here up with canvas groups
    };
    const Ancestry& Of(const Transform* transform);

    std::unordered_map<const Transform*, Ancestry> ancestry_;
    std::vector<CanvasGroup*> groupsScratch_;
};

}  // namespace Engine::UI
