#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/tester/ITesterGUIService.h"

#include <memory>
#include <string>

namespace Engine::UI {
class Label;
}

namespace Vantorin::TesterGUI {

class OutputPanel;
namespace Configuration {
class TesterGUIConfigNode;
}

// The service behind the tester overlay. Core makes it; it is initialised once Core has initialised every
// service, and then asks the remote switch whether the overlay is on for this run. It owns the log
// console. Every element factory hooks its Hidden list. Opening goes through the overlay's document host,
// which calls AttachToDocument. Main thread; held by a shared_ptr (its handlers hold it weakly).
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
    // The log console, from initialisation on.
    const std::shared_ptr<OutputPanel>& Console() const { return console; }
    // The overlay's configuration node, read on first use and kept.
    std::shared_ptr<Configuration::TesterGUIConfigNode> ConfigNode();

    // The FPS graph's service is not part of this build: these do nothing without it.
    void ShowFPSCounter() override {}
    void HideFPSCounter() override {}
    void PlaceFPSMarker(const std::string&) override {}
    void SetFPSPosition(const ::Engine::Rect&) override {}

private:
    static ::Engine::Task<> StartUp(std::weak_ptr<TesterGUIService> weak);
    void OnCoreInitialized();

    ::Engine::Event<bool> onVisibilityChanged;
    ::Engine::Event<> hidden;
    std::shared_ptr<OutputPanel> console;
    std::shared_ptr<Configuration::TesterGUIConfigNode> configNode;
    // The first label of the layout's "statusBar", made at every opening.
    std::weak_ptr<::Engine::UI::Label> statusLabel;
    bool isInitialized = false;
    bool isVisible = false;
    ::Engine::EventToken coreInitializedToken = 0;
    ::Engine::EventToken coreDeinitializedToken = 0;
};

// Registers the overlay's types (unit "Vantorin.TesterGUI"), the contract's first; safe to call again.
void RegisterTesterGuiTypes();
inline constexpr const char* TesterGuiAssemblyName = "Vantorin.TesterGUI";

}  // namespace Vantorin::TesterGUI
