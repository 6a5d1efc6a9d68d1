#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Rect.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerEvents.h"

#include <optional>

namespace Engine::UI {

class RectTransform;

// A panel whose content, taller than the panel, moves up and down under a drag. The content is a
// child rect transform pinned to the panel's top (pivot at its top edge); its anchored y is the
// scroll offset, kept between 0 and how much the content overhangs the panel. The drag reaches the
// panel from any row inside it, so a drag that starts on a row's button scrolls and that button gets
// no click, while a tap still clicks it. What lies outside the panel is neither drawn nor hit.
// Main thread only, like the rest of the toolkit.
class ScrollPanel : public Behaviour,
                    public Input::IBeginDragHandler,
                    public Input::IDragHandler,
                    public Input::IEndDragHandler {
public:
    Ref<RectTransform> content;

    float scrollOffset() const;
    // Clamped to the content's overhang; nothing happens without content.
    void SetScrollOffset(float offset);
    // How far the content can move, in the panel's own units (0 when it fits).
    float maxScrollOffset() const;
    bool dragging() const { return dragging_; }

    void OnBeginDrag(Input::PointerEventData& data) override;
    void OnDrag(Input::PointerEventData& data) override;
    void OnEndDrag(Input::PointerEventData& data) override;

    // The screen rectangle that clips `transform`: the intersection of the panels it lies in, or none
    // outside every active panel. Cheap when no panel is active, as on most screens.
    static std::optional<Rect> ClipOf(const Transform& transform);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool dragging_ = false;
};

}  // namespace Engine::UI
