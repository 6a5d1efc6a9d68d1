/*
 * Drives the overlay from Core's start-up to its teardown. Once Core has initialised, StartUp
 * waits for the remote configuration and may then call Show. Show only asks
 * TesterGUIDocumentHandler for a document; that document comes back through AttachToDocument, and
 * Open binds it a frame later and sets isVisible, the flag that Show, Hide and DisplayStatus test.
 * Both coroutines take the service weakly and lock it after their wait. CreateToolInstances finds
 * its panels in the type registry, so RegisterTesterGuiTypes has to run before the first opening.
 */
#include "sdk/tester/overlay/TesterGUIService.h"

#include "platform/storage/Preferences.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/ConsoleFoldout.h"
#include "sdk/tester/overlay/ConsoleLogReplayFoldout.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/UIStyles.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/DocumentBinding.h"
#include "sdk/tester/overlay/BasicAppInfoFoldout.h"
#include "sdk/tester/overlay/CleanupFoldout.h"
#include "sdk/tester/overlay/CustomParameters.h"
#include "sdk/tester/overlay/TimeFoldout.h"
#include "sdk/tester/overlay/TesterGUILauncherService.h"
#include "sdk/tester/overlay/OpenTesterGUIButton.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/tester/overlay/StatusDisplayer.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "platform/core/Waits.h"
#include "sdk/tester/overlay/FpsCounterFoldout.h"
#include "sdk/tester/overlay/ComponentFoldouts.h"
#include "sdk/tester/overlay/InspectorFoldout.h"
#include "sdk/tester/overlay/ModuleInfoFoldout.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "sdk/tester/overlay/FpsCounterService.h"

#include <algorithm>
#include <chrono>

namespace Vantorin::TesterGUI {

using Prefs = ::Engine::Storage::Preferences;

namespace {

// The culture-invariant order of names: letters compare without case first ("apps" before "Basic"),
// and only equal spellings fall back to the case, lower first.
bool InvariantLess(const std::string& a, const std::string& b) {
    // Folds only the ASCII letters, so the order does not change with the device's language. Bytes
    // above 127 stay as they are and, compared unsigned, sort after the letters.
    const auto fold = [](unsigned char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
        // The first folded difference decides: "FPS" and "Freeze" agree on f, then p comes before
        // r, so "FPS" goes first.
        if (x != y) return x < y;
    }
    // One name is a prefix of the other here, and the shorter goes first: "Time" before "Timer".
    if (a.size() != b.size()) return a.size() < b.size();
    // Both names now have the same length and differ in case at most. A small letter has the
    // larger code ('a' is 97, 'A' is 65), so the test for greater puts "app" before "App".
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] > b[i];  // lower case first
    // Identical names must compare false both ways, or the sort would not have a valid ordering.
    return false;
}

}  // namespace

// The handlers hold the service weakly and would do nothing after this point; removing them keeps
// dead entries from piling up on Core's events.
TesterGUIService::~TesterGUIService() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    Core::Deinitialized().Remove(coreDeinitializedToken_);
}

// Never returns null: without a node in Core's configuration it falls back to one with default
// values. Whichever it finds first is kept, so a call made before Core has its configuration pins
// the defaults for the life of this service.
std::shared_ptr<Configuration::TesterGUIConfigNode> TesterGUIService::ConfigNode() {
    if (!configNode) {
        if (auto config = Core::Config())
            configNode = config->GetConfigNode<Configuration::TesterGUIConfigNode>(
                Configuration::TesterGUIConfigNode::ConfigKey);
        if (!configNode) configNode = std::make_shared<Configuration::TesterGUIConfigNode>();
    }
    return configNode;
}

// Needs the service to be held by a shared_ptr already; otherwise weak_from_this is empty and
// neither handler would ever reach it.
void TesterGUIService::Initialize() {
    std::weak_ptr<TesterGUIService> self = weak_from_this();
    // If Core is already up, its success event has passed and a subscription could wait forever,
    // so the start-up runs directly.
    if (Core::IsInitialized()) {
        OnCoreInitialized();
    } else {
        coreInitializedToken_ = Core::InitializationSucceeded().Add([self] {
            if (auto alive = self.lock()) alive->OnCoreInitialized();
        });
    }
    ElementFactory factory;
    console = std::make_shared<OutputPanel>(factory);
    console->Setup();
    // Passes false so that Core going down does not count as the tester closing the overlay: a
    // stored 1 stays 1.
    coreDeinitializedToken_ = Core::Deinitialized().Add([self] {
        if (auto alive = self.lock()) alive->Hide(false);
    });
}

// Unsubscribes first, so a later success event does not start a second remote check. On the direct
// path from Initialize the token is still 0.
void TesterGUIService::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    coreInitializedToken_ = 0;
    isInitialized_ = true;
    StartUp(weak_from_this()).Forget();
}

::Engine::Task<> TesterGUIService::StartUp(std::weak_ptr<TesterGUIService> weak) {
    // The task is started with Forget, so nobody awaits it and a failure has to be caught and
    // logged here.
    try {
        auto self = weak.lock();
        if (!self) co_return;
        const auto node = self->ConfigNode();
        // Lets go of the service before the wait, so a slow remote answer cannot keep it alive.
        // The node has its own shared_ptr and stays valid.
        self.reset();
        const auto check = node->UpdateRemoteConfigAsync();
        co_await check;
        self = weak.lock();
        // Everything is tested after the answer: the service may be gone, the remote values may
        // have changed the node, or the overlay may have been opened by hand in the meantime.
        if (self && node->ShouldShowOnStart() && !self->IsVisible()) self->Show();
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI] Exception when getting remote configuration ") + error.what());
    }
}

// The counterpart of the OnInitialize call in CreateToolInstances. Panels handed in through
// UseFoldouts are told here too, although this class never sent them OnInitialize.
void TesterGUIService::Deinitialize() {
    for (const auto& panel : toolFoldouts)
        if (auto* told = dynamic_cast<IStartOnTesterGUIServiceInitialize*>(panel.get())) told->OnDeinitialize();
    if (console) console->Teardown();
    isInitialized_ = false;
}

// ---- opening ----

void TesterGUIService::AttachToDocument(::Engine::UI::DocumentComponent& document) {
    // The document travels as a Ref rather than a reference, so that Open can find out whether it
    // still exists one frame later.
    Open(weak_from_this(), ::Engine::Ref<::Engine::UI::DocumentComponent>(&document)).Forget();
}

::Engine::Task<> TesterGUIService::Open(std::weak_ptr<TesterGUIService> weak,
                                        ::Engine::Ref<::Engine::UI::DocumentComponent> document) {
    co_await ::Engine::Tasks::NextFrame();
    auto self = weak.lock();
    auto* doc = document.get();
    if (!self || !doc) co_return;
    try {
        // Made anew at each opening because the status line belongs to the document just attached,
        // not to the previous one.
        self->statusDisplayHandler = std::make_shared<StatusDisplayer>(*doc);
        // Panels outlive a closing, so a reopened overlay shows the same instances. A list set
        // through UseFoldouts also skips discovery here; an empty one does not.
        if (self->toolFoldouts.empty()) self->CreateToolInstances();
        // Drops the old binding before the new one is built. A plain assignment would construct
        // the new one first and leave both alive at once.
        self->binding_.reset();
        self->binding_ = std::make_shared<DocumentBinding>(*doc, self);
        // Set only after the binding has succeeded, because the handler below reads it: a failure
        // before this line hides the document, one after it leaves the overlay open. DisplayStatus
        // needs it as well.
        self->isVisible = true;
        Prefs::SetInt(VisibilityPrefKey, 1);
        (void)Prefs::Save();  // a failed write is logged by the store
        self->onVisibilityChanged_.Raise(true);
        self->DisplayStatus("TesterGUI started with " + std::to_string(self->toolFoldouts.size()) + " foldouts.");
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI] Exception ") + error.what());
        // A half-bound document would cover the game with no way to close it, and keep the game's UI deaf.
        if (auto alive = weak.lock(); alive && !alive->isVisible) TesterGUIDocumentHandler::HideStatic();
    }
}

// Only makes the request. isVisible stays false until Open has run, so IsVisible does not turn
// true within this call.
void TesterGUIService::Show() {
    if (!isVisible) TesterGUIDocumentHandler::ShowStatic();
}

void TesterGUIService::Hide(bool savePreference) {
    if (!isVisible) return;
    if (savePreference) {
        Prefs::SetInt(VisibilityPrefKey, 0);
        (void)Prefs::Save();
    }
    // Cleared before the document goes and the events are raised, so listeners read IsVisible as
    // false and a nested Hide returns at once.
    isVisible = false;
    TesterGUIDocumentHandler::HideStatic();
    onVisibilityChanged_.Raise(false);
    hidden_.Raise();
}

// A message that arrives while the overlay is closed is dropped, not kept for the next opening.
void TesterGUIService::DisplayStatus(const std::string& message) {
    if (isVisible && statusDisplayHandler) statusDisplayHandler->DisplayStatus(message);
}

// ---- the FPS graph ----

void TesterGUIService::ShowFPSCounter() {
    if (auto fps = Core::GetService<FpsCounterService>()) fps->SetVisbile(true);
}

void TesterGUIService::HideFPSCounter() {
    if (auto fps = Core::GetService<FpsCounterService>()) fps->SetVisbile(false);
}

void TesterGUIService::PlaceFPSMarker(const std::string& description) {
    if (auto fps = Core::GetService<FpsCounterService>()) fps->PlaceFPSMarker(description);
}

// The rectangle is in fractions of the screen: on 1000 by 500 pixels, (0.1, 0.2, 0.5, 0.1) becomes
// x 100, y 100, width 500, height 50. The displayer can be absent even when the service exists,
// hence the second test.
void TesterGUIService::SetFPSPosition(const ::Engine::Rect& normalizedRect) {
    if (auto fps = Core::GetService<FpsCounterService>(); fps && fps->displayer)
        fps->displayer->SetRect(normalizedRect, true);
}

// ---- panel discovery ----

void TesterGUIService::CreateToolInstances() {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    toolFoldouts.clear();
    const auto node = ConfigNode();
    const auto* contract = ::Engine::TypeRegistry::Instance().Of<ITesterGUIFoldout>();
    const auto types = Utility::ReflectionUtility::GetInheritingTypes(contract, false);
    std::vector<std::pair<std::string, std::shared_ptr<ITesterGUIFoldout>>> made;
    std::string hiddenNames;
    int hiddenCount = 0;
    for (const auto* type : types) {
        // Hidden types are filtered out before construction, so neither their constructor nor
        // their OnInitialize runs.
        if (!node->enabledStatusConfiguration.ShouldDisplayFoldout(*type)) {
            hiddenNames += type->Name() + ",  ";
            ++hiddenCount;
            continue;
        }
        // The try covers one type at a time, so a panel that throws is logged and left out while
        // the others are still made. Name is read after OnInitialize, which may therefore prepare
        // it.
        try {
            auto panel = Utility::ReflectionUtility::CreateInstance<ITesterGUIFoldout>(type);
            if (!panel) continue;
            if (auto* told = dynamic_cast<IStartOnTesterGUIServiceInitialize*>(panel.get())) told->OnInitialize();
            made.emplace_back(panel->Name(), panel);
        } catch (const std::exception& error) {
            Log::ErrorFormat("[{0}] Error while  creating foldout of type {1}: {2}.", std::string("TesterGUIService"),
                             type->FullName(), std::string(error.what()));
        }
    }
    // The names were read once above, so sorting does not call into the panels. The stable sort
    // keeps panels with equal names in the order the registry gave them.
    std::stable_sort(made.begin(), made.end(),
                     [](const auto& a, const auto& b) { return InvariantLess(a.first, b.first); });
    for (auto& [name, panel] : made) toolFoldouts.push_back(std::move(panel));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    if (hiddenCount == 0)
        Log::Info("[TesterGUI] Generation for " + std::to_string(types.size()) + " foldouts took " +
                  std::to_string(ms) + " ms.");
    else
        Log::Info("[TesterGUI] not displaying " + std::to_string(hiddenCount) +
                  " foldouts set to hidden in ConfigNode: " + hiddenNames.substr(0, hiddenNames.size() - 2) +
                  "). Generation took " + std::to_string(ms) + " ms.");
}

// The three other registrations come first because the unit below names types it does not declare
// itself, such as CoreService and ITesterGUIFoldout. A new panel needs an entry with
// Implements<ITesterGUIFoldout>, directly or through a base, before CreateToolInstances can find
// it.
void RegisterTesterGuiTypes() {
    RegisterFoundationTypes();
    Launcher::RegisterTesterGuiSceneTypes();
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
        // Requires no service and only asks for an order: it is to be initialised after the two
        // services named here. They are given as strings, so a renamed type has to be changed here
        // as well.
        unit.Class<Launcher::TesterGUILauncherService>("Vantorin.TesterGUI.Launcher.TesterGUILauncherService")
            .Base<CoreService>()
            .With(RequiredServicesAttribute(std::vector<std::string>{}))
            .With(InitializeAfterServicesAttribute(std::vector<std::string>{
                "Vantorin.Engine.IEngineBehaviourHostService", "Vantorin.TesterGUI.ITesterGUIService"}));
        unit.Class<Foldouts::BasicAppInfoFoldout>("Vantorin.TesterGUI.Foldouts.BasicAppInfoFoldout")
            .Implements<ITesterGUIFoldout>();
        unit.Class<Foldouts::CleanupFoldout>("Vantorin.TesterGUI.Foldouts.CleanupFoldout")
            .Implements<ITesterGUIFoldout>();
        unit.Class<Foldouts::CustomParameters>("Vantorin.TesterGUI.Foldouts.CustomParameters")
            .Implements<ITesterGUIFoldout>()
            .With(DefaultVisibilityAttribute(false));
        unit.Class<Foldouts::TimeFoldout>("Vantorin.TesterGUI.Foldouts.TimeFoldout").Implements<ITesterGUIFoldout>();
        unit.Class<FpsCounterService>("Vantorin.TesterGUI.FpsCounterService")
            .Base<CoreService>()
            .With(RequiredServicesAttribute(std::vector<std::string>{"Vantorin.TesterGUI.TesterGUIService",
                                                                     "Vantorin.Engine.IEngineBehaviourHostService"}));
        unit.Class<Foldouts::FpsCounterFoldout>("Vantorin.TesterGUI.Foldouts.FpsCounterFoldout")
            .Implements<ITesterGUIFoldout>();
        unit.Class<Foldouts::BasicInspectorFoldout>("Vantorin.TesterGUI.Foldouts.BasicInspectorFoldout")
            .Implements<ITesterGUIFoldout>()
            .With(DefaultVisibilityAttribute(false));
        // Names no interface of its own; it reaches ITesterGUIFoldout through
        // BasicInspectorFoldout.
        unit.Class<Foldouts::InspectorFoldout>("Vantorin.TesterGUI.Foldouts.InspectorFoldout")
            .Base<Foldouts::BasicInspectorFoldout>();
        unit.Class<Foldouts::ModuleInfoFoldout>("Vantorin.TesterGUI.Foldouts.ModuleInfoFoldout")
            .Implements<ITesterGUIFoldout>();
        RegisterVersionReportTypes(unit);
        unit.Interface<IComponentFoldout>("Vantorin.TesterGUI.IComponentFoldout");
        // Component panels implement IComponentFoldout, not ITesterGUIFoldout, so they do not turn
        // up as panels of their own in the overlay. The final true lets another registered panel
        // for the same component type replace this one.
        unit.Class<Foldouts::TransformComponentFoldout>("Vantorin.TesterGUI.Foldouts.TransformComponentFoldout")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(::Engine::Transform), "Transform", true));
        unit.Class<Foldouts::CameraFoldout>("Vantorin.TesterGUI.Foldouts.CameraFoldout")
            .Implements<IComponentFoldout>()
            .With(ComponentFoldoutAttribute(typeid(::Engine::Render::Camera), "Camera", true));
    });
}

}  // namespace Vantorin::TesterGUI
