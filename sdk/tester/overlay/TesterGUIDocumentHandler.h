#pragma once

#include "platform/core/Application.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/ui/LayoutDocument.h"

#include <memory>
#include <optional>

namespace Engine::Input {
class EventSystem;
}
namespace Engine::UI {
class DocumentComponent;
}

namespace Vantorin::TesterGUI {

namespace Configuration {
// The overlay's document and the assets it is shown with.
struct AssetCollection {
    ::Engine::Ref<::Engine::UI::DocumentComponent> doc;
    std::shared_ptr<const ::Engine::UI::LayoutDocument> visualTreeAsset;
    std::optional<::Engine::UI::PanelSettings> panelSettings;
    // Gives the document the layout and panel settings of the collection.
    void ApplyCollection();
};
}  // namespace Configuration

// The overlay's host on the persistent scene object "TesterGUI", made on first use. It loads the layout
// and its panel settings once, shows and hides the document, takes the 2D UI's event system out of the way
// while the overlay shows (so a press on the overlay never reaches the game's UI beneath), closes the
// overlay on the back key, and relays the immediate-mode pass and the application's quit. A second host
// removes itself. Main thread.
class TesterGUIDocumentHandler : public ::Engine::SceneBehaviour {
public:
    static constexpr const char* ObjectName = "TesterGUI";

    // The remembered host, else the first one in the loaded scenes, else a new persistent "TesterGUI".
    static TesterGUIDocumentHandler& Instance();
    // Logs "[TesterGUI] Could not show UI Document." when the document cannot be shown.
    static void ShowStatic();
    static void HideStatic();
    // false: the overlay opens and the active event system is switched off; true: it is switched on again.
    static void SetEventActive(bool flag);

    bool ShowUIDocument();
    void HideUIDocument();
    ::Engine::UI::DocumentComponent* Doc() const;
    bool IsShowing() const { return isShowing; }

    // A host placed in a scene shows its document when it starts.
    bool showOnStart = false;
    // Raised in every immediate-mode pass.
    ::Engine::Event<> onGUIEvent;
    // Raised once when the application quits.
    ::Engine::Event<> onApplicationQuitEvent;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
    void OnDestroy() override;

private:
    bool CheckDocument();
    bool BuildUI();
    void OnQuitting();

    Configuration::AssetCollection collection;
    bool wasChecked = false;
    bool isShowing = false;
    bool isDocumentValid = false;
    bool developerConsoleWasVisible_ = false;
    bool duplicate_ = false;
    ::Engine::Application::HandlerId quittingHandler_ = 0;
};

}  // namespace Vantorin::TesterGUI
