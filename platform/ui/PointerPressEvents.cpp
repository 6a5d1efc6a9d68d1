/*
 * Each handler runs its bound calls at once, ignoring the event data.
 */
#include "platform/ui/PointerPressEvents.h"

namespace Engine::UI {

void PointerPressEvents::OnPointerDown(Input::PointerEventData&) { pressed.Invoke(); }

void PointerPressEvents::OnPointerUp(Input::PointerEventData&) { released.Invoke(); }

}  // namespace Engine::UI
