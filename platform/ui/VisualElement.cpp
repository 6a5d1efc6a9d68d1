/*
 * Keeps a tree of UI elements, works out their visual style and passes clicks on to subscribers.
 * Parents own children through shared_ptr lists while children hold a plain parent_ pointer back,
 * so the code that links or unlinks a child has to change both sides together. Public child
 * operations go through contentContainer(), whereas AddPart and Visit work on the element's own
 * list, which lets a control have inner parts that callers don't see as children. Style is
 * computed on demand from the parent's result, then the sheets along the ancestor chain, then the
 * element's own record.
 */
#include "platform/ui/VisualElement.h"

#include "platform/ui/ElementScheduler.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StyleSheet.h"

#include <algorithm>

namespace Engine::UI {

// ---- style records ----

namespace {
// An unset source leaves the target alone: font size 12 overlaid with an empty optional stays 12,
// overlaid with 16 becomes 16.
template <class T>
void Take(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}
// Merges slot by slot, so a record that sets a single side keeps the other sides from the layer
// below.
template <class T, std::size_t N>
void Take(std::array<std::optional<T>, N>& into, const std::array<std::optional<T>, N>& from) {
    for (std::size_t i = 0; i < N; ++i) Take(into[i], from[i]);
}
template <class T>
void Apply(T& into, const std::optional<T>& from) {
    if (from) into = *from;
}
template <class T, std::size_t N>
void Apply(std::array<T, N>& into, const std::array<std::optional<T>, N>& from) {
    for (std::size_t i = 0; i < N; ++i) Apply(into[i], from[i]);
}

// Later calls win over earlier ones, field by field. A new style field needs a line here and in
// Overlay; without it the value is silently dropped.
void ApplyRecord(ResolvedStyle& out, const StyleRecord& r) {
    Apply(out.fontSize, r.fontSize);
    Apply(out.opacity, r.opacity);
    Apply(out.color, r.color);
    Apply(out.backgroundColor, r.backgroundColor);
    Apply(out.padding, r.padding);
    Apply(out.margin, r.margin);
    Apply(out.borderWidth, r.borderWidth);
    Apply(out.borderColor, r.borderColor);
    Apply(out.borderRadius, r.borderRadius);
    Apply(out.overflowHidden, r.overflowHidden);
    // Width and height are assigned as optionals rather than unwrapped, so "never set" stays
    // distinguishable from a real size in the resolved style.
    if (r.width) out.width = r.width;
    if (r.height) out.height = r.height;
    Apply(out.minWidth, r.minWidth);
    Apply(out.minHeight, r.minHeight);
    Apply(out.display, r.display);
    Apply(out.flexDirection, r.flexDirection);
    Apply(out.flexGrow, r.flexGrow);
    Apply(out.position, r.position);
    // The offsets stay optional after resolving too, so the array form of Apply, which unwraps,
    // doesn't fit.
    for (std::size_t i = 0; i < 4; ++i)
        if (r.offset[i]) out.offset[i] = r.offset[i];
    Apply(out.tint, r.tint);
    Apply(out.italic, r.italic);
    Apply(out.bold, r.bold);
    Apply(out.scale, r.scale);
    Apply(out.flexShrink, r.flexShrink);
    Apply(out.backgroundImage, r.backgroundImage);
}
}  // namespace

void StyleRecord::Overlay(const StyleRecord& over) {
    Take(fontSize, over.fontSize);
    Take(opacity, over.opacity);
    Take(color, over.color);
    Take(backgroundColor, over.backgroundColor);
    Take(padding, over.padding);
    Take(margin, over.margin);
    Take(borderWidth, over.borderWidth);
    Take(borderColor, over.borderColor);
    Take(borderRadius, over.borderRadius);
    Take(overflowHidden, over.overflowHidden);
    Take(width, over.width);
    Take(height, over.height);
    Take(minWidth, over.minWidth);
    Take(minHeight, over.minHeight);
    Take(display, over.display);
    Take(flexDirection, over.flexDirection);
    Take(flexGrow, over.flexGrow);
    Take(position, over.position);
    Take(offset, over.offset);
    Take(tint, over.tint);
    Take(italic, over.italic);
    Take(bold, over.bold);
    Take(scale, over.scale);
    Take(flexShrink, over.flexShrink);
    Take(backgroundImage, over.backgroundImage);
}

// ---- element ----

VisualElement::VisualElement() : life_(std::make_shared<const int>(0)) {}

VisualElement::~VisualElement() {
    // Children kept elsewhere outlive us: they must not point back at a dead parent.
    for (auto& child : children_)
        if (child && child->parent_ == this) child->parent_ = nullptr;
}

// Detaching from the old parent first keeps an element out of two child lists. The caller's
// shared_ptr keeps the child alive when the old list held the last other reference. The caller
// must then put the child into its own children_.
void VisualElement::Adopt(std::shared_ptr<VisualElement>& child) {
    if (child->parent_) child->parent_->Remove(*child);
    child->parent_ = this;
}

// Bypasses contentContainer(), so a control can attach its own inner structure, including the
// container itself. Null and self are ignored.
void VisualElement::AddPart(std::shared_ptr<VisualElement> part) {
    if (!part || part.get() == this) return;
    Adopt(part);
    children_.push_back(std::move(part));
}

// Forwards until an element that is its own container is reached; that element stores the child.
void VisualElement::Add(std::shared_ptr<VisualElement> child) {
    auto& container = contentContainer();
    if (&container != this) return container.Add(std::move(child));
    AddPart(std::move(child));
}

void VisualElement::Insert(int index, std::shared_ptr<VisualElement> child) {
    auto& container = contentContainer();
    if (&container != this) return container.Insert(index, std::move(child));
    if (!child || child.get() == this) return;
    auto keep = child;  // Adopt may remove it from this very element
    Adopt(child);
    // Clamped after Adopt because the list may just have shrunk. With children A, B, C, Insert(3,
    // A) first removes A, leaving two entries, so 3 becomes 2 and the order ends as B, C, A.
    // Negative indexes go to the front.
    index = std::clamp(index, 0, static_cast<int>(children_.size()));
    children_.insert(children_.begin() + index, std::move(keep));
}

void VisualElement::Remove(const VisualElement& child) {
    // The content container first, then the control's own parts.
    for (auto* owner : {&contentContainer(), this}) {
        auto& list = owner->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &child; });
        if (it == list.end()) continue;
        auto keep = *it;  // released after the list no longer holds it
        keep->parent_ = nullptr;
        list.erase(it);
        return;
    }
}

// The index counts the container's children, as childCount() does; out of range does nothing.
void VisualElement::RemoveAt(int index) {
    auto& list = contentContainer().children_;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    auto keep = list[static_cast<std::size_t>(index)];
    keep->parent_ = nullptr;
    list.erase(list.begin() + index);
}

void VisualElement::Clear() {
    auto& list = contentContainer().children_;
    // Parent pointers are reset before the list lets go, since a child that is also held elsewhere
    // lives on.
    for (auto& child : list) child->parent_ = nullptr;
    list.clear();
}

// Searches the direct parent's own list, so it works for parts as well as for content children. If
// the list held the last reference, the element is destroyed on return, so callers must not touch
// it afterwards without holding their own.
void VisualElement::RemoveFromHierarchy() {
    if (!parent_) return;
    auto* parent = parent_;
    auto it = std::find_if(parent->children_.begin(), parent->children_.end(),
                           [&](const auto& c) { return c.get() == this; });
    parent_ = nullptr;
    if (it == parent->children_.end()) return;
    auto keep = *it;  // we may be released with the list entry
    parent->children_.erase(it);
}

int VisualElement::childCount() const { return static_cast<int>(Children().size()); }

// Returns the live list, not a copy: adding or removing children invalidates iterators into it.
const std::vector<std::shared_ptr<VisualElement>>& VisualElement::Children() const {
    return const_cast<VisualElement*>(this)->contentContainer().children_;
}

VisualElement& VisualElement::TopmostAncestor() {
    VisualElement* e = this;
    while (e->parent_) e = e->parent_;
    return *e;
}

// ---- queries ----

bool VisualElement::Visit(const std::function<bool(VisualElement&)>& visit) {
    // Depth first, parent before children. A false from the visitor ends the whole walk, because
    // it is passed up through every level.
    if (!visit(*this)) return false;
    // Uses an index and re-reads the size each round, since a visitor that changes the list would
    // invalidate iterators.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        auto child = children_[i];  // held: a visitor may change the tree
        if (!child->Visit(visit)) return false;
    }
    return true;
}

// The search includes this element and returns the first match in visiting order, or null. The
// pointer doesn't own the element.
VisualElement* VisualElement::FindByName(std::string_view elementName) {
    VisualElement* found = nullptr;
    Visit([&](VisualElement& e) {
        if (e.name == elementName) found = &e;
        return found == nullptr;
    });
    return found;
}

VisualElement* VisualElement::FindWithClass(std::string_view className) {
    VisualElement* found = nullptr;
    Visit([&](VisualElement& e) {
        if (e.ClassListContains(className)) found = &e;
        return found == nullptr;
    });
    return found;
}

std::vector<VisualElement*> VisualElement::FindAllWithClass(std::string_view className) {
    std::vector<VisualElement*> found;
    Visit([&](VisualElement& e) {
        if (e.ClassListContains(className)) found.push_back(&e);
        return true;
    });
    return found;
}

// ---- classes and style ----

void VisualElement::AddToClassList(std::string_view className) {
    // Refusing duplicates keeps one entry per class name.
    if (className.empty() || ClassListContains(className)) return;
    classes_.emplace_back(className);
}

void VisualElement::RemoveFromClassList(std::string_view className) {
    classes_.erase(std::remove(classes_.begin(), classes_.end(), className), classes_.end());
}

void VisualElement::EnableInClassList(std::string_view className, bool enable) {
    if (enable)
        AddToClassList(className);
    else
        RemoveFromClassList(className);
}

bool VisualElement::ClassListContains(std::string_view className) const {
    return std::find(classes_.begin(), classes_.end(), className) != classes_.end();
}

void VisualElement::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    if (sheet) sheets_.push_back(std::move(sheet));
}

ResolvedStyle VisualElement::ResolveWithParent(const ResolvedStyle* parentStyle) const {
    ResolvedStyle out;
    // Just these four text properties are inherited; the rest start from their defaults.
    if (parentStyle) {
        out.color = parentStyle->color;
        out.fontSize = parentStyle->fontSize;
        out.italic = parentStyle->italic;
        out.bold = parentStyle->bold;
    }
    // Rules match by class, so an element without classes can skip the sheets.
    if (!classes_.empty()) {
        // Sheets nearer the root first, so a sheet deeper in the tree wins.
        std::vector<const VisualElement*> chain;
        for (const VisualElement* e = this; e; e = e->parent_) chain.push_back(e);
        // Walks from root to element. If a root sheet gives a class font size 20 and the parent's
        // sheet gives it 14, the result is 14. Within one element, later sheets and later rules
        // win; the order of the class list has no effect.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const auto& sheet : (*it)->sheets_)
                for (const auto& [cls, record] : sheet->rules())
                    if (ClassListContains(cls)) ApplyRecord(out, record);
    }
    // Applied last, so the element's own record beats any sheet.
    ApplyRecord(out, style);
    return out;
}

// Recurses to the root and caches nothing, so changes to classes, sheets or parents show up at the
// next call.
ResolvedStyle VisualElement::resolvedStyle() const {
    if (!parent_) return ResolveWithParent(nullptr);
    const ResolvedStyle parentStyle = parent_->resolvedStyle();
    return ResolveWithParent(&parentStyle);
}

bool VisualElement::enabledInHierarchy() const {
    for (const VisualElement* e = this; e; e = e->parent_)
        if (!e->enabledSelf_) return false;
    return true;
}

// Display isn't inherited, so each ancestor is checked separately. Every check resolves up to the
// root again: a shown element at depth four costs 4+3+2+1 = 10 resolutions.
bool VisualElement::isDisplayed() const {
    for (const VisualElement* e = this; e; e = e->parent_)
        if (e->resolvedStyle().display == DisplayStyle::None) return false;
    return true;
}

// ---- panel and scheduler ----

Panel* VisualElement::panel() { return TopmostAncestor().panel_; }

// Tests just for a panel at the top of the tree; display and enabled state play no part.
bool VisualElement::isInShownPanel() { return panel() != nullptr; }

// Created on first use and reused afterwards.
ElementScheduler& VisualElement::schedule() {
    if (!scheduler_) scheduler_ = std::make_unique<ElementScheduler>(*this);
    return *scheduler_;
}

// The result says whether there was a subscriber to call, not what the subscriber did.
bool VisualElement::OnClick() {
    if (pointerClicked.Empty()) return false;
    pointerClicked.Raise();
    return true;
}

// Both constructors add the class, so sheet rules for it reach a label however it is built.
Label::Label() { AddToClassList(kClass); }

Label::Label(std::string value) : text(std::move(value)) { AddToClassList(kClass); }

}  // namespace Engine::UI
