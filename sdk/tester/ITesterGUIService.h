#pragma once

#include "platform/core/Event.h"
#include "platform/core/Rect.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <string>

namespace Engine::UI {
class DocumentComponent;
}

namespace Vantorin::TesterGUI {

// The overlay service as other code reaches it through Core::GetService. Main thread.
class ITesterGUIService : public virtual ICoreService {
public:
    // Called by the overlay's document host once its document is ready; the overlay opens a frame later.
    virtual void AttachToDocument(::Engine::UI::DocumentComponent& document) = 0;
    virtual void Show() = 0;
    // Closes the overlay when open and remembers it as closed.
    virtual void Hide() = 0;
    // true after the overlay opened, false after it hid.
    virtual ::Engine::Event<bool>& OnVisibilityChanged() = 0;
    // After every hide.
    virtual ::Engine::Event<>& Hidden() = 0;
    virtual bool IsVisible() const = 0;
    virtual void ShowFPSCounter() = 0;
    virtual void HideFPSCounter() = 0;
    virtual void PlaceFPSMarker(const std::string& description) = 0;
    // x, y, width and height in fractions of the screen.
    virtual void SetFPSPosition(const ::Engine::Rect& normalizedRect) = 0;
};

}  // namespace Vantorin::TesterGUI
