#include "game/ui/framework/UIBackInput.h"

#include "game/ui/framework/UIPanel.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

void UIBackInput::Add(Components::UIPanel* panel) {
    UIBackInput* self = Instance();
    if (!self || self->ignore || !panel) return;
    self->onBackInputStack.emplace_back(panel);
}

void UIBackInput::RemoveThis(Components::UIPanel* panel) {
    UIBackInput* self = Instance();
    if (!self || !panel || self->onBackInputStack.empty()) return;
    if (self->onBackInputStack.back().get() == panel) self->RemoveLast();
}

void UIBackInput::RemoveLast() {
    if (!ignore && !onBackInputStack.empty()) onBackInputStack.pop_back();
}

void UIBackInput::Clear() {
    UIBackInput* self = Instance();
    if (self && !self->ignore) self->onBackInputStack.clear();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
