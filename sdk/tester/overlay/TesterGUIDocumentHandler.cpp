#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Vantorin::TesterGUI {

namespace {
::Engine::Ref<TesterGUIDocumentHandler>& Remembered() {
    static ::Engine::Ref<TesterGUIDocumentHandler> instance;
    return instance;
}
}  // namespace

TesterGUIDocumentHandler& TesterGUIDocumentHandler::Instance() {
    auto& remembered = Remembered();
    if (auto* host = remembered.get()) return *host;
    if (auto* found = ::Engine::Object::FindFirstComponent<TesterGUIDocumentHandler>(true)) {
        remembered = found;
        return *found;
    }
    auto& object = ::Engine::SceneObject::Create(ObjectName);
    ::Engine::Object::KeepAcrossSceneLoads(object);
    auto& host = object.AddComponent<TesterGUIDocumentHandler>();
    remembered = &host;
    return host;
}

void TesterGUIDocumentHandler::Awake() {
    ::Engine::Ref<TesterGUIDocumentHandler> self(this);
    quittingHandler = ::Engine::Application::AddQuittingHandler([self] {
        if (auto* host = self.get()) host->OnQuitting();
    });
}

void TesterGUIDocumentHandler::OnDestroy() { ::Engine::Application::RemoveQuittingHandler(quittingHandler); }

void TesterGUIDocumentHandler::OnQuitting() { onApplicationQuitEvent.Raise(); }

}  // namespace Vantorin::TesterGUI
