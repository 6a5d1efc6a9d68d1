/*
 * Creates one scene object that outlives scene loads, carrying the UI event dispatch and its input
 * module, and destroys it when the service shuts down.
 */
#include "sdk/foundation/core/InputService.h"

#include "platform/core/SceneObject.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"

namespace Vantorin::Input {

void InputService::InitializeService() {
    const auto config = Core::Config();
    const auto node = config ? config->GetConfigNode<InputConfig>(InputConfig::ConfigKey) : nullptr;
    // Without a configuration or an input node the object is still created.
    if (node && !node->createEventSystem) return;
    auto& holder = ::Engine::SceneObject::Create(EventSystemObjectName);
    ::Engine::Object::KeepAcrossSceneLoads(holder);
    uiEventDispatcher_ = &holder.AddComponent<::Engine::Input::EventSystem>();
    holder.AddComponent<::Engine::Input::InputModule>();
}

void InputService::DeinitializeService() {
    // The reference is empty when creation was skipped or the object is already gone.
    if (auto* dispatcher = uiEventDispatcher_.get()) ::Engine::Object::Destroy(dispatcher->sceneObject());
}

}  // namespace Vantorin::Input
