/*
 * Reads and changes the two halves of a combined text alignment, and gives right-to-left texts
 * their visual order for display.
 */
#include "platform/ui/Text.h"

#include "platform/text/Bidi.h"

namespace Engine::UI {

namespace {
// Relies on the enum listing three columns per row, top to bottom: BottomLeft is 6, so column 0
// and row 2.
constexpr int Column(TextAlignment a) { return static_cast<int>(a) % 3; }
constexpr int Row(TextAlignment a) { return static_cast<int>(a) / 3; }
constexpr TextAlignment At(int row, int column) { return static_cast<TextAlignment>(row * 3 + column); }
}  // namespace

HorizontalTextAlignment TextSettings::horizontalAlignment() const {
    return static_cast<HorizontalTextAlignment>(Column(alignment));
}
VerticalTextAlignment TextSettings::verticalAlignment() const {
    return static_cast<VerticalTextAlignment>(Row(alignment));
}
void TextSettings::SetHorizontalAlignment(HorizontalTextAlignment value) {
    // Keeps the row: Center is 4, in row 1, and setting Right gives 1 * 3 + 2 = 5.
    alignment = At(Row(alignment), static_cast<int>(value));
}
void TextSettings::SetVerticalAlignment(VerticalTextAlignment value) {
    alignment = At(static_cast<int>(value), Column(alignment));
}

// Converted on each call; the stored text keeps its written order.
std::string RightToLeftText::DisplayText() const { return ::Engine::Text::Bidi::ToVisual(text); }
std::string RightToLeftText3D::DisplayText() const { return ::Engine::Text::Bidi::ToVisual(text); }

}  // namespace Engine::UI
