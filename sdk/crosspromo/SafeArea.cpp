#include "sdk/crosspromo/SafeArea.h"

#include "platform/render/Screen.h"
#include "platform/ui/LayoutDocument.h"
#include "platform/ui/Panel.h"

#include <typeinfo>

namespace Vantorin::CrossPromo::InteractiveIconsUI {

using ::Engine::UI::StyleRecord;

SafeArea::SafeArea() {
    style.flexGrow = 1;
    style.flexShrink = 1;
    pickingMode = ::Engine::UI::PickingMode::Ignore;
    geometryChanged.Add(this, &SafeArea::OnGeometryChanged);
}

void SafeArea::OnGeometryChanged(const ::Engine::UI::GeometryChange&) {
    pickingMode = ::Engine::UI::PickingMode::Ignore;
    using ::Engine::Render::Screen;
    const ::Engine::Rect area = Screen::safeArea();
    const float screenWidth = static_cast<float>(Screen::width()), screenHeight = static_cast<float>(Screen::height());
    // The safe area counts y from the bottom; the margins run from the top.
    const float left = area.x, top = screenHeight - (area.y + area.height);
    const float right = screenWidth - (area.x + area.width), bottom = area.y;
    try {
        const auto leftTop = ::Engine::UI::Panel::ScreenToPanel(panel(), {left, top});
        const auto rightBottom = ::Engine::UI::Panel::ScreenToPanel(panel(), {right, bottom});
        style.margin[StyleRecord::Left] = leftTop.x;
        style.margin[StyleRecord::Top] = leftTop.y;
        style.margin[StyleRecord::Right] = rightBottom.x;
        style.margin[StyleRecord::Bottom] = rightBottom.y;
    } catch (const std::bad_cast&) {
        // A panel that is not on the game screen has no insets: the margins stay.
    }
}

void RegisterSafeAreaElement() {
    ::Engine::UI::LayoutDocument::RegisterElementType(SafeArea::TypeName, [] { return std::make_shared<SafeArea>(); });
}

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
