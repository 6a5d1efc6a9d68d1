#pragma once

#include "platform/core/Event.h"
#include "sdk/tester/ITesterGUIService.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI {

// The service behind the tester overlay. Core makes it; it is initialised once Core has initialised every
// service. Every element factory hooks its Hidden list. Opening goes through the overlay's document host,
// which calls AttachToDocument. Main thread.
class TesterGUIService : public ITesterGUIService, public std::enable_shared_from_this<TesterGUIService> {
public:
    static constexpr const char* VisibilityPrefKey = "TesterGUIVisibilityKey";

    ~TesterGUIService() override;

    bool IsInitialized() const override { return isInitialized; }
    void Initialize() override;
    void Deinitialize() override;

    void AttachToDocument(::Engine::UI::DocumentComponent& document) override;
    void Show() override;
    void Hide() override { Hide(true); }
    // Hides without touching the remembered state when savePreference is false.
    void Hide(bool savePreference);
    ::Engine::Event<bool>& OnVisibilityChanged() override { return onVisibilityChanged; }
    ::Engine::Event<>& Hidden() override { return hidden; }
    bool IsVisible() const override { return isVisible; }
    // A short message on the overlay's status line while it is open.
    void DisplayStatus(const std::string& message);

    // The FPS graph's service is not part of this build: these do nothing without it.
    void ShowFPSCounter() override {}
    void HideFPSCounter() override {}
    void PlaceFPSMarker(const std::string&) override {}
    void SetFPSPosition(const ::Engine::Rect&) override {}

private:
    void OnCoreInitialized();

    ::Engine::Event<bool> onVisibilityChanged;
    ::Engine::Event<> hidden;
    bool isInitialized = false;
    bool isVisible = false;
    ::Engine::EventToken coreInitializedToken = 0;
    ::Engine::EventToken coreDeinitializedToken = 0;
};

// Registers the overlay's types (unit "Vantorin.TesterGUI"), the contract's first; safe to call again.
void RegisterTesterGuiTypes();
inline constexpr const char* TesterGuiAssemblyName = "Vantorin.TesterGUI";

}  // namespace Vantorin::TesterGUI
