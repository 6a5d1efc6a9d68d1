/*
 * Turns clicks, drags and typed text into control values, and works out how much room labels and
 * fields ask for. Input handlers compute a candidate and pass it to SetValue, which runs the
 * control's Coerce, drops a value equal to the present one, then calls OnValueSet and raises
 * valueChanged. The dropdown builds its list on demand under its topmost ancestor, and the list
 * and its items reach back to it through weak pointers. The foldout's title bar finds its owner
 * through its parent instead.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/ElementLayout.h"

#include <algorithm>

namespace Engine::UI {

// ---- button and toggle ----

ButtonElement::ButtonElement() { AddToClassList(kClass); }

ButtonElement::ButtonElement(std::string title) : text(std::move(title)) { AddToClassList(kClass); }

bool ButtonElement::OnClick() {
    if (!enabledInHierarchy()) return true;  // greyed out: taken, so nothing beneath gets it either
    clicked.Raise();
    return true;
}

ToggleElement::ToggleElement() { AddToClassList(kClass); }

ToggleElement::ToggleElement(std::string labelText) : ToggleElement() { label = std::move(labelText); }

// A disabled toggle keeps its value but still takes the click.
bool ToggleElement::OnClick() {
    if (enabledInHierarchy()) SetValue(!value());
    return true;
}

// ---- text field ----

TextFieldElement::TextFieldElement() { AddToClassList(kClass); }

TextFieldElement::TextFieldElement(std::string labelText) : TextFieldElement() { label = std::move(labelText); }

std::string TextFieldElement::Coerce(std::string v) const {
    if (maxLength < 0) return v;
    // Cut at a character boundary, never inside a multi-byte sequence.
    std::size_t chars = 0, at = 0;
    // Each round takes one lead byte and its continuation bytes. With maxLength 2, the bytes 61 C3
    // A9 62 are cut after the third: two characters, three bytes.
    while (at < v.size() && chars < static_cast<std::size_t>(maxLength)) {
        ++at;
        while (at < v.size() && (static_cast<unsigned char>(v[at]) & 0xC0) == 0x80) ++at;
        ++chars;
    }
    v.resize(at);
    return v;
}

void TextFieldElement::OnText(std::string_view typed) {
    if (!enabledInHierarchy()) return;
    // Edits a copy and sets it once, so one batch of typing raises at most one change. The limit
    // applies only at the end: with maxLength 3, "abc" followed by typing "d" and a backspace
    // stays "abc" and raises nothing.
    std::string next = value();
    for (char c : typed) {
        // The continuation bytes go first and then the lead byte, so a backspace removes a whole
        // UTF-8 character. On empty text it does nothing.
        if (c == '\b') {
            while (!next.empty() && (static_cast<unsigned char>(next.back()) & 0xC0) == 0x80) next.pop_back();
            if (!next.empty()) next.pop_back();
        } else if (c != '\n' && c != '\r') {
            next.push_back(c);
        }
    }
    SetValue(std::move(next));
}

// ---- slider ----

SliderElement::SliderElement() { AddToClassList(kClass); }

SliderElement::SliderElement(std::string labelText, float low, float high) : SliderElement() {
    label = std::move(labelText);
    // The bounds may come in either order; std::clamp needs low_ <= high_.
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    // Written straight to the field, so construction raises no change. The value starts at 0, so a
    // range of 5 to 10 starts at 5.
    value_ = Coerce(value_);
}

float SliderElement::Coerce(float v) const { return std::clamp(v, low_, high_); }

void SliderElement::SetRange(float low, float high) {
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    // Setting the present value again runs it through Coerce: 8 in a new range of 0 to 5 becomes 5
    // and notifies, while 3 stays quiet.
    SetValue(value());
}

Rect SliderElement::TrackRect() const {
    // Where the draw list puts the track: the content box after the label part.
    const ResolvedStyle st = resolvedStyle();
    const Rect& b = layout();
    const float left = st.borderWidth[StyleRecord::Left] + st.padding[StyleRecord::Left];
    const float right = st.borderWidth[StyleRecord::Right] + st.padding[StyleRecord::Right];
    Rect content{b.x + left, b.y, std::max(0.0f, b.width - left - right), b.height};
    if (!label.empty()) {
        // The label takes its text width plus 6, but at most 40% of the content. In a content
        // width of 200, a label 50 wide takes 56 and leaves 144; one 100 wide takes 80 and leaves
        // 120.
        const float w = std::min(content.width * 0.4f, ElementLayout::MeasureText(label, st.fontSize, 1e9f).x + 6);
        content.x += w;
        content.width = std::max(0.0f, content.width - w);
    }
    return content;
}

bool SliderElement::OnPointerDown(const Vector2& at) {
    // A press sets the value at once, as if dragged there. It is taken even when the slider is
    // disabled.
    OnPointerDrag(at);
    return true;
}

void SliderElement::OnPointerDrag(const Vector2& at) {
    if (!enabledInHierarchy()) return;
    const Rect track = TrackRect();
    // Without any track width the division below has no meaning, so the value stays.
    if (track.width <= 0) return;
    // For a track at x 100 and 200 wide, a pointer at 150 gives t = 0.25, which is 2.5 in a range
    // of 0 to 10. Beyond the ends it sticks to the nearest bound.
    const float t = std::clamp((at.x - track.x) / track.width, 0.0f, 1.0f);
    SetValue(low_ + (high_ - low_) * t);
}

// ---- dropdown ----

namespace {
// One row of the open list. The owner must be a DropdownElement, because the click casts to it
// unchecked; Open passes its own weak pointer.
class DropdownItem : public VisualElement {
public:
    DropdownItem(std::weak_ptr<VisualElement> owner, int index) : owner_(std::move(owner)), index_(index) {
        AddToClassList(DropdownElement::kItemClass);
    }
    bool OnClick() override {
        // The lock keeps the dropdown alive through the call. Choose removes the list holding this
        // item, so don't use members after it.
        if (auto owner = owner_.lock()) static_cast<DropdownElement&>(*owner).Choose(index_);
        return true;
    }

private:
    std::weak_ptr<VisualElement> owner_;
    int index_;
};

// Covers the panel while the list is open: a click beside the list closes it.
class DropdownList : public VisualElement {
public:
    explicit DropdownList(std::weak_ptr<VisualElement> owner) : owner_(std::move(owner)) {
        AddToClassList(DropdownElement::kListClass);
    }
    bool OnClick() override {
        if (auto owner = owner_.lock()) static_cast<DropdownElement&>(*owner).Close();
        return true;
    }

private:
    std::weak_ptr<VisualElement> owner_;
};
}  // namespace

DropdownElement::DropdownElement() { AddToClassList(kClass); }

DropdownElement::DropdownElement(std::string labelText, std::vector<std::string> options, int i) : DropdownElement() {
    label = std::move(labelText);
    choices = std::move(options);
    SetIndex(i);
}

int DropdownElement::index() const {
    // Looked up by text, so duplicates report the first match: with choices A, B, A, SetIndex(2)
    // reads back as 0. A value not among the choices gives -1.
    auto it = std::find(choices.begin(), choices.end(), value());
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

void DropdownElement::SetIndex(int i) {
    // An index out of range is ignored and leaves the value as it was.
    if (i < 0 || i >= static_cast<int>(choices.size())) return;
    SetValue(choices[static_cast<std::size_t>(i)]);
}

void DropdownElement::Open() {
    // Comes before the enabled check, so an open list can still be closed after the dropdown is
    // disabled.
    if (isOpen()) return Close();
    VisualElement& root = TopmostAncestor();
    // A dropdown that is itself the topmost element has nothing to hang the list on.
    if (&root == this || !enabledInHierarchy()) return;
    // Raised before the choices are read, so a handler can still refill them for this opening.
    pointerPressed.Raise();
    auto self = weak_from_this();
    auto list = std::make_shared<DropdownList>(self);
    list->style.position = Position::Absolute;
    for (auto& side : list->style.offset) side = Length(0);

    auto container = std::make_shared<VisualElement>();
    container->AddToClassList(kListContainerClass);
    container->style.position = Position::Absolute;
    // The position is copied from the last layout, so the open list doesn't follow a field that
    // moves later.
    const Rect& field = layout();
    container->style.offset[StyleRecord::Top] = Length(field.yMax());
    container->style.offset[StyleRecord::Left] = Length(field.x);
    container->style.width = Length(field.width);
    container->style.backgroundColor = Color(0.2f, 0.2f, 0.2f, 1);
    const int selected = index();
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        auto item = std::make_shared<DropdownItem>(self, i);
        item->style.flexDirection = FlexDirection::Row;
        auto check = std::make_shared<VisualElement>();
        check->AddToClassList(kCheckmarkClass);
        check->style.width = Length(10);
        check->style.height = Length(10);
        check->style.margin[StyleRecord::Right] = 4;
        // Hidden by opacity rather than left out, so the mark keeps its width and the labels line
        // up.
        if (i != selected) check->style.opacity = 0;
        item->Add(check);
        item->Add(std::make_shared<Label>(choices[static_cast<std::size_t>(i)]));
        container->Add(std::move(item));
    }
    list->Add(std::move(container));
    // Only a weak reference is kept: once the list is destroyed with the tree, isOpen turns false
    // by itself.
    list_ = list;
    root.Add(std::move(list));
}

void DropdownElement::Close() {
    if (auto list = list_.lock()) list->RemoveFromHierarchy();
    // Makes isOpen false at once, even if something else still holds the list.
    list_.reset();
}

void DropdownElement::Choose(int i) {
    // Closing first lets a valueChanged handler find the list closed, and open it again if it
    // wants.
    Close();
    SetIndex(i);
}

bool DropdownElement::OnPointerDown(const Vector2& at) {
    (void)at;
    Open();
    return true;
}

// ---- foldout ----

namespace {
class FoldoutTitleBar : public VisualElement {
public:
    bool OnClick() override {
        // The parent is the foldout because its constructor adds this bar as a part. SetValue then
        // notifies, and OnValueSet shows or hides the content.
        if (auto* foldout = dynamic_cast<FoldoutElement*>(Parent()); foldout && foldout->enabledInHierarchy())
            foldout->SetValue(!foldout->value());
        return true;
    }
};
}  // namespace

FoldoutElement::FoldoutElement()
    : titleBar_(std::make_shared<FoldoutTitleBar>()),
      title_(std::make_shared<Label>()),
      content_(std::make_shared<VisualElement>()) {
    AddToClassList(kClass);
    titleBar_->AddToClassList(kTitleClass);
    titleBar_->style.flexDirection = FlexDirection::Row;
    title_->style.flexGrow = 1;
    titleBar_->Add(title_);
    content_->AddToClassList(kContentClass);
    AddPart(titleBar_);
    AddPart(content_);
    // The field defaults to false, so it is set here without notifying, and OnValueSet is called
    // by hand to bring the display and title class in line.
    value_ = true;
    OnValueSet();
}

FoldoutElement::FoldoutElement(std::string title, bool expanded) : FoldoutElement() {
    SetText(std::move(title));
    SetValueWithoutNotify(expanded);
}

std::string FoldoutElement::text() const { return title_->text; }

void FoldoutElement::SetText(std::string title) { title_->text = std::move(title); }

void FoldoutElement::OnValueSet() {
    content_->style.display = value_ ? DisplayStyle::Flex : DisplayStyle::None;
    // The arrow lives in the title's class, so a sheet may restyle expanded and collapsed titles.
    titleBar_->EnableInClassList("foldout__title--expanded", value_);
}

}  // namespace Engine::UI

// ---- intrinsic sizes ----

namespace Engine::UI {
namespace {
constexpr float kBoxSize = 16;      // a toggle's check box
constexpr float kFieldWidth = 120;  // the least a text field, slider or dropdown asks for

float LineHeight(const ResolvedStyle& s) { return ElementLayout::MeasureText("", s.fontSize, 1e9f).y; }

Vector2 WithLabel(const std::string& label, const ResolvedStyle& s, float fieldWidth, float fieldHeight) {
    const Vector2 text = label.empty() ? Vector2{0, 0} : ElementLayout::MeasureText(label, s.fontSize, 1e9f);
    const float gap = label.empty() ? 0.0f : 6.0f;
    // Widths add up and the taller part sets the height: a label of 50x14 beside a 120x20 field
    // gives 176x20.
    return {text.x + gap + fieldWidth, std::max(text.y, fieldHeight)};
}
}  // namespace

Vector2 ButtonElement::MeasureContent(float maxWidth, const ResolvedStyle& s) {
    const Vector2 t = ElementLayout::MeasureText(text, s.fontSize, maxWidth);
    // One line is the least height, so a short or missing title doesn't flatten the button. Text
    // of 40x14 with a line height of 14 asks for 52x20.
    return {t.x + 12, std::max(t.y, LineHeight(s)) + 6};
}

Vector2 ToggleElement::MeasureContent(float, const ResolvedStyle& s) { return WithLabel(label, s, kBoxSize, kBoxSize); }

Vector2 TextFieldElement::MeasureContent(float, const ResolvedStyle& s) {
    return WithLabel(label, s, kFieldWidth, LineHeight(s) + 6);
}

Vector2 SliderElement::MeasureContent(float, const ResolvedStyle& s) { return WithLabel(label, s, kFieldWidth, 20); }

Vector2 DropdownElement::MeasureContent(float, const ResolvedStyle& s) {
    return WithLabel(label, s, kFieldWidth, LineHeight(s) + 6);
}

}  // namespace Engine::UI
