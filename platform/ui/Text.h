#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Vector4.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class HorizontalTextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Middle, Bottom };

// Style flags; combined by bitwise or.
enum class FontStyles {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    Underline = 4,
    LowerCase = 8,
    UpperCase = 16,
    SmallCaps = 32,
    Strikethrough = 64
};

// The images an inline "<sprite=N>" tag of a text names, by index.
struct TextSpriteAsset {
    std::string name;
    std::vector<std::shared_ptr<Render::Sprite>> sprites;
};

// Named styles that inline "<style=...>" tags of a text name.
struct TextStyleSheet {
    std::string name;
};

// What every text component of the text package carries, in the UI and in the world. The text is
// kept as written, inline tags such as "<sprite=0>" included.
struct TextSettings {
    std::string text;
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
    // Auto-sizing fits the size between the minimum and the maximum.
    bool enableAutoSizing = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;
    // None: the package's default font.
    std::shared_ptr<::Engine::Text::Font> font;
    FontStyles fontStyle = FontStyles::Normal;
    // Left, top, right, bottom.
    Vector4 margin;
    float lineSpacing = 0.0f;
    float characterSpacing = 0.0f;
    float wordSpacing = 0.0f;
    float paragraphSpacing = 0.0f;
    std::shared_ptr<TextSpriteAsset> spriteAsset;
    std::shared_ptr<TextStyleSheet> styleSheet;

    // The two halves of `alignment`.
    HorizontalTextAlignment horizontalAlignment() const;
    VerticalTextAlignment verticalAlignment() const;
    void SetHorizontalAlignment(HorizontalTextAlignment value);
    void SetVerticalAlignment(VerticalTextAlignment value);

    // What is drawn: the text itself here, in visual order for right-to-left components.
    virtual std::string DisplayText() const { return text; }
    virtual ~TextSettings() = default;
};

// A text label in its rectangle.
class Text : public Graphic, public TextSettings {};

// A text drawn in the world. Takes pointer input like a UI text when raycastTarget is set.
class Text3D : public Behaviour, public TextSettings {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    Vector4 raycastPadding;
};

// Right-to-left texts: shown shaped and in visual order (GNU FriBidi), one line at a time.
class RightToLeftText : public Text {
public:
    std::string DisplayText() const override;
};

class RightToLeftText3D : public Text3D {
public:
    std::string DisplayText() const override;
};

}  // namespace Engine::UI
