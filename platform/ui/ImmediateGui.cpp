/*
 * Runs an immediate-mode GUI on one static state: callers lay out their elements anew in a frame,
 * and the calls append to a record and answer from that frame's input. The frame hook or the first
 * layout call of a frame starts a pass, which takes one queued input frame and clears the old
 * layout. A control gets its id from its place in the layout, maps its rectangle to the screen,
 * then claims the press or reacts to the release under that id. Pointer, keyboard and drag
 * ownership outlive the pass.
 */
#include "platform/ui/ImmediateGui.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>

namespace Engine::UI {

namespace {

using ControlId = std::uint64_t;

struct WindowContext {
    int id;
    Rect rect;  // in GUI coordinates
    std::uint32_t nextControl = 0;
    Vector2 moved;
};

// StartPass resets the press flag, tint, enabled flag, matrix, record, windows and top-level
// counter. The queue, skin, owners and drag state carry over from frame to frame.
struct PassState {
    std::int64_t frame = -1;
    std::deque<GuiInputFrame> queue;
    GuiInputFrame input;
    bool pressTaken = false;  // a control or drag handle laid out earlier took this frame's press
    ControlId pointerOwner = 0;
    ControlId keyboardOwner = 0;
    std::optional<int> draggedWindow;
    Vector2 dragLast;
    Color tint = Color::white();
    bool enabled = true;
    Matrix4x4 matrix;
    float matrixScale = 1;
    GuiSkin skin;
    std::vector<GuiElement> record;
    std::vector<WindowContext> windows;
    std::uint32_t nextTopLevelControl = 0;

    PassState() {
        // Starts each frame's pass before the behaviours lay out; passes also start on first use in a
        // frame, for the frame in which this state came to be.
        FrameHooks::Add(FramePhase::Gui, [] { Begin(); });
    }

    static PassState& Get() {
        static PassState state;
        return state;
    }

    static void Begin() {
        PassState& s = Get();
        if (s.frame == Time::frameCount()) return;
        s.frame = Time::frameCount();
        // Tests the input of the frame just ended, so it has to run before that input is replaced.
        // It frees the pointer and the drag when their control or window was not laid out in the
        // release frame.
        if (s.input.released) {
            s.pointerOwner = 0;
            s.draggedWindow.reset();
        }
        GuiInputFrame next;
        if (!s.queue.empty()) {
            next = std::move(s.queue.front());
            s.queue.pop_front();
        } else {
            next.pointer = s.input.pointer;
        }
        s.input = std::move(next);
        s.StartPass();
    }

    // What every pass starts from, whatever the last one set: no press taken, no tint, controls
    // enabled, no matrix, nothing recorded.
    void StartPass() {
        pressTaken = false;
        tint = Color::white();
        enabled = true;
        SetMatrix({});
        record.clear();
        windows.clear();
        nextTopLevelControl = 0;
    }

    // Matrix and matrixScale change together here. A scale of 0.6 both ways has a determinant of
    // 0.36, whose root is 0.6; fabs keeps a mirrored matrix from giving the root of a negative
    // number.
    void SetMatrix(const Matrix4x4& m) {
        matrix = m;
        // The area scale of the plane's mapping: the text size that goes with a uniform scale.
        matrixScale = std::sqrt(std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)));
    }

    // A GUI-coordinate rectangle in screen pixels.
    Rect Transformed(const Rect& rect) const {
        if (matrix == Matrix4x4::identity()) return rect;
        const Vector3 a = matrix.MultiplyPoint3x4({rect.xMin(), rect.yMin(), 0});
        const Vector3 b = matrix.MultiplyPoint3x4({rect.xMax(), rect.yMax(), 0});
        const Vector3 c = matrix.MultiplyPoint3x4({rect.xMax(), rect.yMin(), 0});
        const Vector3 d = matrix.MultiplyPoint3x4({rect.xMin(), rect.yMax(), 0});
        return Rect::MinMaxRect(std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}),
                                std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y}));
    }

    // A pointer movement in screen pixels as a movement in GUI coordinates.
    Vector2 ToGuiMovement(const Vector2& screenDelta) const {
        if (matrix == Matrix4x4::identity()) return screenDelta;
        // MultiplyVector leaves the translation out, as a movement has no position: 30 pixels at a
        // scale of 0.5 become 60 units.
        const Vector3 v = matrix.inverse().MultiplyVector({screenDelta.x, screenDelta.y, 0});
        return {v.x, v.y};
    }

    // In screen pixels, clipped to the window being laid out.
    Rect ToScreen(const Rect& rect) const {
        if (windows.empty()) return Transformed(rect);
        const Rect& window = windows.back().rect;
        // Clipping is done in GUI coordinates, before the matrix. In a window at 20,10 sized 100
        // by 60, a rectangle at 70,40 sized 80 by 40 moves to 90..170 by 50..90 and is cut to
        // 90..120 by 50..70.
        const Rect moved(rect.x + window.x, rect.y + window.y, rect.width, rect.height);
        const float xMin = std::max(moved.xMin(), window.xMin()), yMin = std::max(moved.yMin(), window.yMin());
        const float xMax = std::min(moved.xMax(), window.xMax()), yMax = std::min(moved.yMax(), window.yMax());
        // The inner max gives a rectangle lying wholly outside the window a size of zero instead
        // of a negative one.
        return Transformed(Rect::MinMaxRect(xMin, yMin, std::max(xMin, xMax), std::max(yMin, yMax)));
    }

    // The upper half holds the window id, or 0xFFFFFFFF at top level, and the lower half the place
    // in the layout, counted from 1 so that 0 can mean no owner. Disabled controls take a number
    // too, so switching one off does not shift the ids after it.
    ControlId NextControl() {
        if (windows.empty()) return (ControlId{0xFFFFFFFFu} << 32) | ++nextTopLevelControl;
        WindowContext& window = windows.back();
        return (ControlId{static_cast<std::uint32_t>(window.id)} << 32) | ++window.nextControl;
    }

    // The returned reference points into record, so it must not be used after another Add. Tint,
    // enabled flag and scale are copied as they stand at this moment.
    GuiElement& Add(GuiElementKind kind, const Rect& screenRect, std::string_view text, const GuiStyle& style) {
        GuiElement& e = record.emplace_back();
        e.kind = kind;
        e.windowId = windows.empty() ? -1 : windows.back().id;
        e.rect = screenRect;
        e.text = std::string(text);
        e.style = style;
        e.tint = tint;
        e.enabled = enabled;
        e.scale = matrixScale;
        return e;
    }

    // Takes this frame's press for `id` when it lands inside `screenRect` and nothing before took it.
    bool TakePress(ControlId id, const Rect& screenRect) {
        if (!enabled || !input.pressed || pressTaken || !screenRect.Contains(input.pointer)) return false;
        pressTaken = true;
        pointerOwner = id;
        return true;
    }

    // True when the pointer owned by `id` is released this frame; the control lets go of it.
    bool Released(ControlId id) {
        if (!input.released || pointerOwner != id) return false;
        pointerOwner = 0;
        return true;
    }
};

// Entry for calls that lay out or change pass state: a setting made as the first call of a frame
// lands after the pass's reset and is not wiped by it.
PassState& Pass() {
    PassState::Begin();
    return PassState::Get();
}

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void EraseLastCodePoint(std::string& text) {
    while (!text.empty()) {
        const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation) break;
    }
}

// Works through the input in order, so a backspace can make room for what follows. A UTF-8
// character is appended or dropped whole, and the limit counts characters, not bytes. Text already
// over the limit is not shortened.
void Type(std::string& text, std::string_view typed, int maxLength) {
    for (std::size_t i = 0; i < typed.size();) {
        if (typed[i] == '\b') {
            EraseLastCodePoint(text);
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < typed.size() && (static_cast<unsigned char>(typed[i + length]) & 0xC0) == 0x80) ++length;
        if (maxLength < 0 || CodePoints(text) < static_cast<std::size_t>(maxLength)) text.append(typed, i, length);
        i += length;
    }
}

}  // namespace

const Color& ImmediateGui::tint() { return Pass().tint; }
void ImmediateGui::SetTint(const Color& color) { Pass().tint = color; }
GuiSkin& ImmediateGui::skin() { return PassState::Get().skin; }
bool ImmediateGui::enabled() { return Pass().enabled; }
void ImmediateGui::SetEnabled(bool enabled) { Pass().enabled = enabled; }
const Matrix4x4& ImmediateGui::matrix() { return Pass().matrix; }
void ImmediateGui::SetMatrix(const Matrix4x4& matrix) { Pass().SetMatrix(matrix); }

Rect ImmediateGui::Window(int id, const Rect& rect, const WindowContent& content, std::string_view title) {
    PassState& s = Pass();
    // Recorded before the content, so the window precedes its elements. It is not on the stack
    // yet, so Add cannot supply its id.
    s.Add(GuiElementKind::Window, s.Transformed(rect), title, s.skin.window).windowId = id;
    // Windows lie on the screen, not inside one another.
    std::vector<WindowContext> outer = std::move(s.windows);
    s.windows.clear();
    s.windows.push_back({id, rect, 0, {}});
    // Puts the enclosing windows back on leaving, also when the content throws, so later elements
    // land in the right window.
    struct Restore {
        PassState& s;
        std::vector<WindowContext>& outer;
        ~Restore() { s.windows = std::move(outer); }
    } restore{s, outer};
    if (content) content(id);
    // Read while this window is still on the stack. The content was laid out at the old place; the
    // caller has to pass the returned rectangle in next frame for the move to show.
    const Vector2 moved = s.windows.back().moved;
    return {rect.x + moved.x, rect.y + moved.y, rect.width, rect.height};
}

void ImmediateGui::DragWindow(const Rect& handle) {
    PassState& s = Pass();
    if (s.windows.empty()) {
        Debug::LogError("ImmediateGui::DragWindow: not inside a window's content");
        return;
    }
    WindowContext& window = s.windows.back();
    // Controls laid out earlier have had their chance at the press, so a handle covering the whole
    // window belongs after them.
    if (s.input.pressed && !s.pressTaken && s.ToScreen(handle).Contains(s.input.pointer)) {
        s.pressTaken = true;
        s.draggedWindow = window.id;
        // Starting from the press position makes the press frame move nothing; later frames add
        // the difference since the previous one.
        s.dragLast = s.input.pointer;
    }
    if (s.draggedWindow != window.id) return;
    window.moved += s.ToGuiMovement(s.input.pointer - s.dragLast);
    s.dragLast = s.input.pointer;
    if (s.input.released) s.draggedWindow.reset();
}

void ImmediateGui::Box(const Rect& rect, std::string_view text) {
    PassState& s = Pass();
    s.Add(GuiElementKind::Box, s.ToScreen(rect), text, s.skin.box);
}

void ImmediateGui::Label(const Rect& rect, std::string_view text) { Label(rect, text, PassState::Get().skin.label); }

void ImmediateGui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
    PassState& s = Pass();
    s.Add(GuiElementKind::Label, s.ToScreen(rect), text, style);
}

bool ImmediateGui::Button(const Rect& rect, std::string_view text) {
    return Button(rect, text, PassState::Get().skin.button);
}

bool ImmediateGui::Button(const Rect& rect, std::string_view text, const GuiStyle& style) {
    PassState& s = Pass();
    const ControlId id = s.NextControl();
    const Rect screen = s.ToScreen(rect);
    s.Add(GuiElementKind::Button, screen, text, style);
    s.TakePress(id, screen);
    // Released comes first so that a disabled button still gives up the pointer. A click within
    // one frame counts, since TakePress has just made this control the owner.
    return s.Released(id) && s.enabled && screen.Contains(s.input.pointer);
}

bool ImmediateGui::Toggle(const Rect& rect, bool value, std::string_view text) {
    PassState& s = Pass();
    const ControlId id = s.NextControl();
    const Rect screen = s.ToScreen(rect);
    GuiElement& e = s.Add(GuiElementKind::Toggle, screen, text, s.skin.toggle);
    s.TakePress(id, screen);
    if (s.Released(id) && s.enabled && screen.Contains(s.input.pointer)) value = !value;
    e.on = value;
    return value;
}

float ImmediateGui::HorizontalSlider(const Rect& rect, float value, float minValue, float maxValue) {
    PassState& s = Pass();
    const ControlId id = s.NextControl();
    const Rect screen = s.ToScreen(rect);
    s.TakePress(id, screen);
    if (s.enabled && s.pointerOwner == id && screen.width > 0) {
        const float t = std::clamp((s.input.pointer.x - screen.x) / screen.width, 0.0f, 1.0f);
        value = minValue + (maxValue - minValue) * t;
    }
    // Let go after the value is taken, so the release position still counts.
    s.Released(id);
    // The bounds are sorted because clamp needs them in order and a range may run from high to
    // low.
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    GuiElement& e = s.Add(GuiElementKind::Slider, screen, {}, s.skin.slider);
    e.value = value;
    e.minValue = minValue;
    e.maxValue = maxValue;
    return value;
}

std::string ImmediateGui::TextField(const Rect& rect, std::string_view text, int maxLength) {
    PassState& s = Pass();
    const ControlId id = s.NextControl();
    const Rect screen = s.ToScreen(rect);
    if (s.TakePress(id, screen)) {
        s.keyboardOwner = id;
        s.pointerOwner = 0;  // a field holds the keyboard, not the pointer
    } else if (s.input.pressed && s.keyboardOwner == id) {
        s.keyboardOwner = 0;  // a press elsewhere takes the keyboard away
    }
    std::string result(text);
    // Focus is settled above, so text arriving in the same frame as the click goes in. The caller
    // has to store the result and pass it back next frame.
    if (s.enabled && s.keyboardOwner == id && !s.input.typed.empty()) Type(result, s.input.typed, maxLength);
    s.Add(GuiElementKind::TextField, screen, result, s.skin.textField);
    return result;
}

void ImmediateGui::DrawTexture(const Rect& rect, const PixelTexture& texture) {
    PassState& s = Pass();
    s.Add(GuiElementKind::Texture, s.ToScreen(rect), {}, s.skin.box).texture = &texture;
}

// Goes through Get, so that reading after the frame count has moved on does not start a pass and
// clear the record.
const std::vector<GuiElement>& ImmediateGui::Record() { return PassState::Get().record; }

std::vector<GuiElement> ImmediateGui::RecordOf(GuiElementKind kind) {
    std::vector<GuiElement> out;
    for (const GuiElement& e : Record())
        if (e.kind == kind) out.push_back(e);
    return out;
}

void ImmediateGui::QueueInput(GuiInputFrame frame) { PassState::Get().queue.push_back(std::move(frame)); }

void ImmediateGui::QueueClick(const Vector2& at) { QueueInput({at, true, false, true, {}}); }

void ImmediateGui::QueueDrag(const Vector2& from, const Vector2& to, int steps) {
    // One step at least, which also keeps the divisor below from being zero. A drag takes steps +
    // 2 frames.
    steps = std::max(steps, 1);
    QueueInput({from, true, true, false, {}});
    for (int i = 1; i <= steps; ++i)
        QueueInput({from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), false, true, false, {}});
    QueueInput({to, false, false, true, {}});
}

void ImmediateGui::QueueText(std::string text) {
    PassState& s = PassState::Get();
    GuiInputFrame frame;
    // Typing must not move the pointer, so it stays where the last queued frame leaves it.
    frame.pointer = s.queue.empty() ? s.input.pointer : s.queue.back().pointer;
    frame.typed = std::move(text);
    s.queue.push_back(std::move(frame));
}

void ImmediateGui::ResetForTests() {
    PassState& s = PassState::Get();
    s.frame = -1;
    s.queue.clear();
    s.input = {};
    s.pointerOwner = s.keyboardOwner = 0;
    s.draggedWindow.reset();
    s.skin = {};
    s.StartPass();
}

}  // namespace Engine::UI
