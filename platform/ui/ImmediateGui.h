#pragma once

#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

class PixelTexture;

enum class GuiTextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// How a GUI element writes its text. A font size of 0 means the drawing window's default size.
struct GuiStyle {
    int fontSize = 0;
    Color textColor{0.9f, 0.9f, 0.9f, 1};
    // The text's colour while the pointer is over the element.
    Color hoverTextColor{0.9f, 0.9f, 0.9f, 1};
    GuiTextAlignment alignment = GuiTextAlignment::UpperLeft;
    bool bold = false;
    // Long text breaks at spaces onto further lines; without it the text stays on one line, cut at the
    // element's edge.
    bool wordWrap = false;

    bool operator==(const GuiStyle&) const = default;
};

// The styles elements use when none is given. Labels and boxes wrap their text; controls do not.
struct GuiSkin {
    GuiStyle label{0, {0.9f, 0.9f, 0.9f, 1}, {0.9f, 0.9f, 0.9f, 1}, GuiTextAlignment::UpperLeft, false, true};
    GuiStyle box{0, {0.9f, 0.9f, 0.9f, 1}, {0.9f, 0.9f, 0.9f, 1}, GuiTextAlignment::UpperCenter, false, true};
    GuiStyle window{0, {0.9f, 0.9f, 0.9f, 1}, {0.9f, 0.9f, 0.9f, 1}, GuiTextAlignment::UpperCenter};
    GuiStyle button{0, {0.9f, 0.9f, 0.9f, 1}, {0.9f, 0.9f, 0.9f, 1}, GuiTextAlignment::MiddleCenter};
    GuiStyle toggle;
    GuiStyle textField;
    GuiStyle slider;
};

enum class GuiElementKind { Window, Box, Label, Button, Toggle, Slider, TextField, Texture };

// One element laid out in a GUI pass, in screen pixels with the origin at the top left.
struct GuiElement {
    GuiElementKind kind = GuiElementKind::Label;
    int windowId = -1;  // the window it belongs to (a window's own entry carries its id); -1 outside windows
    Rect rect;          // clipped to the window it lies in
    std::string text;   // label, button, toggle and window title, or the text field's text
    GuiStyle style;
    Color tint = Color::white();
    bool enabled = true;  // a disabled control is drawn greyed and takes no input
    float scale = 1;      // the GUI matrix's scale when it was laid out: text is drawn that much larger
    bool on = false;      // a toggle's state after this pass
    float value = 0, minValue = 0, maxValue = 0;  // a slider's value and range after this pass
    const PixelTexture* texture = nullptr;        // valid while the caller keeps the texture
};

// One frame of pointer and keyboard input for the GUI pass, in the pass's coordinates (pixels, origin
// at the top left). `pressed` and `released` may both hold: a click within one frame.
struct GuiInputFrame {
    Vector2 pointer;
    bool pressed = false;
    bool held = false;
    bool released = false;
    std::string typed;  // text typed this frame; "\b" deletes the character before the cursor
};

// The engine's immediate-mode GUI pass. Every frame, after LateUpdate, each active behaviour's
// OnImmediateGui lays out its elements through these calls; the pass keeps a record of what was laid
// out (read by tests, drawn by the desktop window) and answers the controls from that frame's input.
// Without a window, input comes from the queue (QueueClick, QueueDrag, QueueText): one queued frame is
// taken at the start of each pass.
//
// Rectangles are given in GUI coordinates: screen pixels unless a matrix is set. Inside a window's
// content, rectangles are relative to the window's top-left corner and clipped to it.
// Controls are told apart by the order they are laid out in within their window, so a layout that
// stays the same from frame to frame keeps a pressed button or a dragged slider.
class ImmediateGui {
public:
    using WindowContent = std::function<void(int windowId)>;

    // Colour that tints everything laid out after it is set; white again at the start of each pass.
    static const Color& tint();
    static void SetTint(const Color& color);
    static GuiSkin& skin();
    // Whether controls laid out after it is set take input; true again at the start of each pass.
    static bool enabled();
    static void SetEnabled(bool enabled);
    // Maps the coordinates of everything laid out after it is set to the screen (scaling and moving a
    // layout made for another size); identity again at the start of each pass. Records and input stay
    // in screen pixels. Meant for scaling and moving: a rotated rectangle is recorded as its bounds.
    static const Matrix4x4& matrix();
    static void SetMatrix(const Matrix4x4& matrix);

    // Lays out a window and its content; returns its rectangle for the next frame, moved when the
    // content's drag handle is being dragged.
    static Rect Window(int id, const Rect& rect, const WindowContent& content, std::string_view title = {});
    // Inside a window's content: dragging the pointer from within `handle` (clipped to the window) moves it.
    static void DragWindow(const Rect& handle);

    static void Box(const Rect& rect, std::string_view text = {});
    static void Label(const Rect& rect, std::string_view text);
    static void Label(const Rect& rect, std::string_view text, const GuiStyle& style);
    // True in the frame a press that began on the button is released over it.
    static bool Button(const Rect& rect, std::string_view text);
    static bool Button(const Rect& rect, std::string_view text, const GuiStyle& style);
    static bool Toggle(const Rect& rect, bool value, std::string_view text);
    static float HorizontalSlider(const Rect& rect, float value, float minValue, float maxValue);
    // A click gives the field the keyboard; typed text then goes into it. maxLength < 0: no limit.
    static std::string TextField(const Rect& rect, std::string_view text, int maxLength = -1);
    static void DrawTexture(const Rect& rect, const PixelTexture& texture);

    // What the last pass laid out, in layout order.
    static const std::vector<GuiElement>& Record();
    static std::vector<GuiElement> RecordOf(GuiElementKind kind);

    // Input for coming passes, one frame each.
    static void QueueInput(GuiInputFrame frame);
    // A press and a release at one point within one frame.
    static void QueueClick(const Vector2& at);
    // Press at `from`, then `steps` frames moving to `to` with the pointer held, then release there.
    static void QueueDrag(const Vector2& from, const Vector2& to, int steps = 1);
    static void QueueText(std::string text);

    // Forgets record, input, focus, tint, enabled flag and matrix (test set-up).
    static void ResetForTests();
};

}  // namespace Engine::UI
