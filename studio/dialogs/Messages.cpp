/*
 * Creates the dialog back end and the scene object that receives button presses on demand. The two
 * are checked separately because the receiver can be destroyed while the back end lives on.
 */
#include "studio/dialogs/Messages.h"

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "studio/dialogs/MessagesPlatformFactory.h"
#include "studio/dialogs/NativeMessagesEvents.h"

#include <memory>

namespace NativeMessages {
namespace {
std::unique_ptr<IMessagesPlatform> messagesPlatform;
Engine::Ref<NativeMessagesEvents> nativeMessagesEvents;
}  // namespace

IMessagesPlatform& Messages::Instance() {
    if (!messagesPlatform) messagesPlatform = MessagesPlatformFactory::Create();
    if (!nativeMessagesEvents) {
        auto& object = Engine::SceneObject::Create("NativeMessages");
        nativeMessagesEvents = &object.AddComponent<NativeMessagesEvents>();
        // Without this, a scene load would take the receiver away.
        Engine::Object::KeepAcrossSceneLoads(object);
    }
    return *messagesPlatform;
}

}  // namespace NativeMessages
