#include "sdk/tester/overlay/TesterGUIService.h"

#include "platform/storage/Preferences.h"
#include "sdk/foundation/Core.h"
#include "sdk/foundation/FoundationTypes.h"
#include "sdk/foundation/ServiceAttributes.h"
#include "sdk/tester/TesterGui.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

namespace Vantorin::TesterGUI {

using Prefs = ::Engine::Storage::Preferences;

TesterGUIService::~TesterGUIService() {
    Core::InitializationSucceeded().Remove(coreInitializedToken);
    Core::Deinitialized().Remove(coreDeinitializedToken);
}

void TesterGUIService::Initialize() {
    std::weak_ptr<TesterGUIService> self = weak_from_this();
    if (Core::IsInitialized()) {
        OnCoreInitialized();
    } else {
        coreInitializedToken = Core::InitializationSucceeded().Add([self] {
            if (auto alive = self.lock()) alive->OnCoreInitialized();
        });
    }
    coreDeinitializedToken = Core::Deinitialized().Add([self] {
        if (auto alive = self.lock()) alive->Hide(false);
    });
}

void TesterGUIService::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(coreInitializedToken);
    coreInitializedToken = 0;
    isInitialized = true;
}

void TesterGUIService::Deinitialize() { isInitialized = false; }

void TesterGUIService::AttachToDocument(::Engine::UI::DocumentComponent&) {
    isVisible = true;
    Prefs::SetInt(VisibilityPrefKey, 1);
    (void)Prefs::Save();  // a failed write is logged by the store
    onVisibilityChanged.Raise(true);
}

void TesterGUIService::Show() {
    // Without the document host there is no document to open; the host calls AttachToDocument.
}

void TesterGUIService::Hide(bool savePreference) {
    if (!isVisible) return;
    if (savePreference) {
        Prefs::SetInt(VisibilityPrefKey, 0);
        (void)Prefs::Save();
    }
    isVisible = false;
    onVisibilityChanged.Raise(false);
    hidden.Raise();
}

void TesterGUIService::DisplayStatus(const std::string& message) {
    // The status line belongs to the overlay's layout, which is not shown by this service yet.
    (void)message;
}

void RegisterTesterGuiTypes() {
    RegisterFoundationTypes();
    RegisterTesterGuiInterfaceTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(TesterGuiAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
        unit.Interface<ITesterGUIService>("Vantorin.TesterGUI.ITesterGUIService").Implements<ICoreService>();
        unit.Class<TesterGUIService>("Vantorin.TesterGUI.TesterGUIService")
            .Implements<ITesterGUIService>()
            .With(RequiredServicesAttribute(std::vector<std::string>{"Vantorin.Engine.IEngineBehaviourHostService"}));
        Configuration::RegisterConfigurationTypes(unit);
    });
}

}  // namespace Vantorin::TesterGUI
