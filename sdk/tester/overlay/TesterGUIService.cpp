#include "sdk/tester/overlay/TesterGUIService.h"

#include "platform/storage/Preferences.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/Config.h"
#include "sdk/foundation/Log.h"
#include "sdk/tester/overlay/ConsoleFoldout.h"
#include "sdk/tester/overlay/ConsoleLogReplayFoldout.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/UIStyles.h"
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

std::shared_ptr<Configuration::TesterGUIConfigNode> TesterGUIService::ConfigNode() {
    if (!configNode) {
        if (auto config = Core::Config())
            configNode = config->GetConfigNode<Configuration::TesterGUIConfigNode>(Configuration::TesterGUIConfigNode::ConfigKey);
        if (!configNode) configNode = std::make_shared<Configuration::TesterGUIConfigNode>();
    }
    return configNode;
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
    ElementFactory factory;
    console = std::make_shared<OutputPanel>(factory);
    console->Setup();
    coreDeinitializedToken = Core::Deinitialized().Add([self] {
        if (auto alive = self.lock()) alive->Hide(false);
    });
}

void TesterGUIService::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(coreInitializedToken);
    coreInitializedToken = 0;
    isInitialized = true;
    StartUp(weak_from_this()).Forget();
}

::Engine::Task<> TesterGUIService::StartUp(std::weak_ptr<TesterGUIService> weak) {
    try {
        auto self = weak.lock();
        if (!self) co_return;
        const auto node = self->ConfigNode();
        self.reset();
        const auto check = node->UpdateRemoteConfigAsync();
        co_await check;
        self = weak.lock();
        if (self && node->ShouldShowOnStart() && !self->IsVisible()) self->Show();
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI] Exception when getting remote configuration ") + error.what());
    }
}

void TesterGUIService::Deinitialize() {
    if (console) console->Teardown();
    isInitialized = false;
}

void TesterGUIService::AttachToDocument(::Engine::UI::DocumentComponent& document) {
    namespace UI = ::Engine::UI;
    statusLabel.reset();
    if (auto* root = document.rootVisualElement().get())
        if (auto* bar = root->FindByName(Styles::UIObjectNames::StatusBar)) {
            auto* label = bar->FindFirst<UI::Label>();
            if (!label) {
                auto made = std::make_shared<UI::Label>();
                made->AddToClassList(Styles::UIStyles::statusText);
                bar->Add(made);
                label = made.get();
            }
            statusLabel = std::static_pointer_cast<UI::Label>(label->SharedFromThis());
        }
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
    // The fade of the status line comes with the document host.
    if (!isVisible) return;
    if (auto label = statusLabel.lock()) label->text = message;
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
        unit.Class<ConsoleFoldout>("Vantorin.TesterGUI.ConsoleFoldout").Implements<ITesterGUIFoldout>();
        unit.Class<ConsoleLogReplayFoldout>("Vantorin.TesterGUI.ConsoleLogReplayFoldout")
            .Implements<ITesterGUIFoldout>()
            .With(DefaultVisibilityAttribute(false));
    });
}

}  // namespace Vantorin::TesterGUI
