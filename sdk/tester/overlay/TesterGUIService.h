#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "sdk/tester/ITesterGUIService.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Label;
}

namespace Vantorin::TesterGUI {

class DocumentBinding;
class ITesterGUIFoldout;
class OutputPanel;
class StatusDisplayer;
namespace Configuration {
class TesterGUIConfigNode;
}

// The service behind the tester overlay. Core makes it; it is initialised once Core has initialised every
// service, and then asks the remote switch whether the overlay is on for this run. It owns the log
// console. Every element factory hooks its Hidden list. Opening goes through the overlay's document host,
// which calls AttachToDocument; the overlay shows one frame later. The panels of every module are found in
// the type registry at the first opening and kept. Main thread; held by a shared_ptr (its handlers hold
// it weakly).
class TesterGUIService : public ITesterGUIService, public std::enable_shared_from_this<TesterGUIService> {
public:
    static constexpr const char* VisibilityPrefKey = "TesterGUIVisibilityKey";

    ~TesterGUIService() override;

    bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override;

    void AttachToDocument(::Engine::UI::DocumentComponent& document) override;
    void Show() override;
    void Hide() override { Hide(true); }
    // Hides without touching the remembered state when savePreference is false.
    void Hide(bool savePreference);
    ::Engine::Event<bool>& OnVisibilityChanged() override { return onVisibilityChanged_; }
    ::Engine::Event<>& Hidden() override { return hidden_; }
    bool IsVisible() const override { return isVisible; }
    // A short message on the overlay's status line while it is open.
    void DisplayStatus(const std::string& message);
    // The log console, from initialisation on.
    const std::shared_ptr<OutputPanel>& Console() const { return console; }
    // The overlay's configuration node, read on first use and kept.
    std::shared_ptr<Configuration::TesterGUIConfigNode> ConfigNode();
    // The panel instances in display order; empty until the first opening.
    const std::vector<std::shared_ptr<ITesterGUIFoldout>>& Foldouts() const { return toolFoldouts; }
    const std::shared_ptr<StatusDisplayer>& StatusDisplay() const { return statusDisplayHandler; }
    // Finds and makes the panels of every registered panel class, sorted by name.
    void CreateToolInstances();
    // Panels given here stand in for discovery (a host that lists its own, tests).
    void UseFoldouts(std::vector<std::shared_ptr<ITesterGUIFoldout>> foldouts) { toolFoldouts = std::move(foldouts); }

    // Forwarded to the FPS counter service; nothing without it.
    void ShowFPSCounter() override;
    void HideFPSCounter() override;
    void PlaceFPSMarker(const std::string& description) override;
    void SetFPSPosition(const ::Engine::Rect& normalizedRect) override;

private:
    static ::Engine::Task<> StartUp(std::weak_ptr<TesterGUIService> weak);
    static ::Engine::Task<> Open(std::weak_ptr<TesterGUIService> weak,
                                 ::Engine::Ref<::Engine::UI::DocumentComponent> document);
    void OnCoreInitialized();

    ::Engine::Event<bool> onVisibilityChanged_;
    ::Engine::Event<> hidden_;
    std::shared_ptr<OutputPanel> console;
    std::shared_ptr<Configuration::TesterGUIConfigNode> configNode;
    std::vector<std::shared_ptr<ITesterGUIFoldout>> toolFoldouts;
    // Both made at every opening.
    std::shared_ptr<StatusDisplayer> statusDisplayHandler;
    std::shared_ptr<DocumentBinding> binding_;
    bool isInitialized_ = false;
    bool isVisible = false;
    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken coreDeinitializedToken_ = 0;
};

// Registers the overlay's types (unit "Vantorin.TesterGUI"), the contract's first; safe to call again.
void RegisterTesterGuiTypes();
inline constexpr const char* TesterGuiAssemblyName = "Vantorin.TesterGUI";

}  // namespace Vantorin::TesterGUI
