#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace Engine::UI {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A text label in its rectangle.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
};

}  // namespace Engine::UI
