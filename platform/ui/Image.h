#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace Engine::UI {

// A picture: its sprite, or the override sprite while one is set, filled to fillAmount. A raw texture,
// while one is set, is shown whole in place of either (pictures made at run time have no sprite).
class Image : public Graphic {
public:
    std::shared_ptr<Render::Sprite> sprite;
    std::shared_ptr<Render::Sprite> overrideSprite;
    std::shared_ptr<Render::Texture2D> texture;

    const std::shared_ptr<Render::Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float value);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace Engine::UI
