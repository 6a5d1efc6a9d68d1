#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

#include <string>
#include <utility>

namespace Tollmere {

// Writes a label of the scene; a label the scene does not have is skipped.
inline void SetText(const Engine::Ref<Engine::UI::Text>& label, std::string text) {
    if (Engine::UI::Text* t = label.get()) t->text = std::move(text);
}

}  // namespace Tollmere
