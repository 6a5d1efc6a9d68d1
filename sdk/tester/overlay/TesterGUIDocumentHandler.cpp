/*
 * Hosts the overlay's UI document: finds or creates the single host, prepares the document once,
 * and switches it on and off. Showing runs CheckDocument on the first attempt, enables the
 * document, disables the game's event system and hands the document to the overlay service. Hiding
 * reverses the visible effects and keeps the loaded assets for the next time. The host reference
 * and the event system state are function-level statics shared by all hosts, so a duplicate host
 * must step aside in Start.
 */
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"

#include "platform/core/SceneObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/ITesterGUIService.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

#include <cmath>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using ::Engine::Input::EventSystem;

namespace {

::Engine::Ref<TesterGUIDocumentHandler>& Remembered() {
    // Read through get() at each use; when that gives null, Instance searches or creates again.
    static ::Engine::Ref<TesterGUIDocumentHandler> instance;
    return instance;
}

// Shared by every host: the event system the overlay switched off, and whether one was active then.
struct EventSystemState {
    // Refreshed at each switch-off, and consulted on switch-on just when the remembered event
    // system is gone.
    bool eventSystemExisted = false;
    ::Engine::Ref<EventSystem> eventSystem;
};
EventSystemState& EventSystems() {
    static EventSystemState state;
    return state;
}

// The result is never null, so callers use it unchecked. Without a configuration they get a fresh
// node with the default values, for example the layout name "TesterGUI_Layout"; changes made to
// such a node are not kept.
std::shared_ptr<Configuration::TesterGUIConfigNode> Node() {
    std::shared_ptr<Configuration::TesterGUIConfigNode> node;
    if (auto config = Core::Config())
        node = config->GetConfigNode<Configuration::TesterGUIConfigNode>(Configuration::TesterGUIConfigNode::ConfigKey);
    return node ? node : std::make_shared<Configuration::TesterGUIConfigNode>();
}

}  // namespace

void Configuration::AssetCollection::ApplyCollection() {
    auto* document = doc.get();
    if (!document) return;
    document->document = visualTreeAsset;
    document->panelSettings = panelSettings;
}

// ---- the one host ----

TesterGUIDocumentHandler& TesterGUIDocumentHandler::Instance() {
    auto& remembered = Remembered();
    if (auto* host = remembered.get()) return *host;
    if (auto* found = ::Engine::Object::FindFirstComponent<TesterGUIDocumentHandler>(true)) {
        remembered = found;
        return *found;
    }
    auto& object = ::Engine::SceneObject::Create(ObjectName);
    ::Engine::Object::KeepAcrossSceneLoads(object);
    auto& document = object.AddComponent<UI::DocumentComponent>();
    // Keeps the new document hidden until ShowUIDocument enables it.
    document.SetEnabled(false);
    auto& host = object.AddComponent<TesterGUIDocumentHandler>();
    // Stored right away so that Start finds this host remembered and does not take it for a
    // duplicate.
    remembered = &host;
    return host;
}

void TesterGUIDocumentHandler::ShowStatic() {
    if (!Instance().ShowUIDocument()) Log::Error("[TesterGUI] Could not show UI Document.");
}

void TesterGUIDocumentHandler::HideStatic() { Instance().HideUIDocument(); }

UI::DocumentComponent* TesterGUIDocumentHandler::Doc() const { return collection.doc.get(); }

// ---- showing ----

bool TesterGUIDocumentHandler::ShowUIDocument() {
    // Returning early also protects developerConsoleWasVisible_: a second call would otherwise
    // record the console as hidden, which is the first call's own doing, and hiding the overlay
    // would not bring it back.
    if (isShowing) return true;
    developerConsoleWasVisible_ = ::Engine::Application::isDeveloperConsoleVisible();
    ::Engine::Application::SetDeveloperConsoleVisible(false);
    if (!wasChecked) {
        isDocumentValid = CheckDocument();
        if (!isDocumentValid) return false;
    } else if (!isDocumentValid) {
        return false;
    }
    auto* document = Doc();
    if (!document) return false;
    document->SetEnabled(true);
    isShowing = true;
    SetEventActive(false);
    return BuildUI();
}

// Fills the collection with a document, a layout and panel settings, in that order, and stops at
// the first asset that cannot be loaded.
bool TesterGUIDocumentHandler::CheckDocument() {
    if (wasChecked) return isDocumentValid;
    // Known from here on, valid or not: a failed set-up is not tried again.
    wasChecked = true;
    if (!collection.doc.get()) {
        // A component already on this object is reused; one added here starts disabled, as in
        // Instance.
        auto* own = sceneObject().GetComponent<UI::DocumentComponent>();
        if (!own) {
            own = &sceneObject().AddComponent<UI::DocumentComponent>();
            own->SetEnabled(false);
        }
        collection.doc = own;
    }
    const auto node = Node();
    const auto& display = node->displayConfiguration;
    // A document that already has a layout keeps it, and the configured file name is then not
    // used.
    if (!collection.doc->document) {
        collection.visualTreeAsset = UI::LayoutDocument::Load(display.uxmlFileName);
        if (!collection.visualTreeAsset) {
            Log::ErrorFormat("[{0}:{1}] Failed to load UXML Layout.", std::string("TesterGUIDocumentHandler"),
                             std::string("CheckDocument"));
            return false;
        }
    } else {
        collection.visualTreeAsset = collection.doc->document;
    }
    if (!collection.panelSettings) {
        auto loaded = UI::PanelSettings::Load(display.panelSettingsFileName);
        if (!loaded) {
            Log::InfoFormat("[{0}:{1}] Failed to load panel settings.", std::string("TesterGUIDocumentHandler"),
                            std::string("CheckDocument"));
            return false;
        }
        loaded->name = ObjectName;
        // The configured float is rounded to the nearest integer, halves away from zero: 100 stays
        // 100 and 2.5 becomes 3.
        loaded->sortingOrder = static_cast<int>(std::lround(display.sortingOrder));
        collection.panelSettings = loaded;
    }
    // Reached with both assets in hand, so a failed load leaves the document's own layout and
    // settings unchanged.
    collection.ApplyCollection();
    return true;
}

bool TesterGUIDocumentHandler::BuildUI() {
    auto* document = Doc();
    if (document && document->rootVisualElement()) {
        // A missing service is no failure: the document still counts as built, with nothing
        // attached to it.
        if (auto service = Core::GetService<ITesterGUIService>()) service->AttachToDocument(*document);
        return true;
    }
    Log::Error("[TesterGUI] Could not find root visual element, loading document failed?");
    return false;
}

void TesterGUIDocumentHandler::HideUIDocument() {
    if (auto* document = Doc()) document->SetEnabled(false);
    isShowing = false;
    SetEventActive(true);
    ::Engine::Application::SetDeveloperConsoleVisible(developerConsoleWasVisible_);
}

void TesterGUIDocumentHandler::SetEventActive(bool flag) {
    auto& state = EventSystems();
    // Read before anything is switched, since both branches depend on which event system is
    // current at the time of the call.
    EventSystem* active = EventSystem::current();
    if (!flag) {
        state.eventSystemExisted = active != nullptr;
        // An earlier reference that still resolves is kept, so the event system disabled before is
        // the one enabled later.
        if (!state.eventSystem.get() && active) state.eventSystem = active;
        if (auto* remembered = state.eventSystem.get()) remembered->SetEnabled(false);
        return;
    }
    // Another event system has become current in the meantime, so enabling the remembered one
    // would leave two active.
    if (active) return;
    if (auto* remembered = state.eventSystem.get()) {
        remembered->SetEnabled(true);
    } else if (state.eventSystemExisted) {
        Log::Info("[TesterGUI] The event system was destroyed while the overlay was open; creating a new one.");
        auto& object = ::Engine::SceneObject::Create("EventSystem");
        state.eventSystem = &object.AddComponent<EventSystem>();
    }
}

// ---- engine callbacks ----

void TesterGUIDocumentHandler::Awake() {
    ::Engine::Ref<TesterGUIDocumentHandler> self(this);
    // The handler captures a Ref and not this, and checks it before use; OnDestroy removes the
    // handler by the id kept here.
    quittingHandler_ = ::Engine::Application::AddQuittingHandler([self] {
        if (auto* host = self.get()) host->OnQuitting();
    });
}

void TesterGUIDocumentHandler::Start() {
    auto& remembered = Remembered();
    // A host placed in a scene claims the role if no other host is remembered yet.
    if (!remembered.get()) remembered = this;
    if (remembered.get() != this) {
        // Makes Update do nothing should it still run after the Destroy request.
        duplicate_ = true;
        ::Engine::Object::Destroy(*this);
        return;
    }
    if (showOnStart) ShowUIDocument();
}

void TesterGUIDocumentHandler::Update() {
    // The cheap tests come first, so the configuration is looked up just on a back press while the
    // overlay shows.
    if (duplicate_ || !isShowing || !::Engine::Input::Keyboard::BackWentDownThisFrame()) return;
    if (!Node()->launcherConfiguration.allowClosingWithBack) return;
    // Closing goes through the service, the same way the launcher closes the overlay, and not
    // straight to HideUIDocument.
    if (auto service = Core::GetService<ITesterGUIService>()) service->Hide();
}

void TesterGUIDocumentHandler::OnImmediateGui() { onGUIEvent.Raise(); }

void TesterGUIDocumentHandler::OnDestroy() { ::Engine::Application::RemoveQuittingHandler(quittingHandler_); }

void TesterGUIDocumentHandler::OnQuitting() { onApplicationQuitEvent.Raise(); }

}  // namespace Vantorin::TesterGUI
