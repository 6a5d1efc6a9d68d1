#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <map>
#include <optional>
#include <string>

namespace Vantorin::Firebase {

// The data entries of a push message that reach the SDK (keys beginning with "prellix."); none for a
// message whose data could not be read.
using MessageData = std::optional<std::map<std::string, std::string>>;

// Push messaging: the device's push token and the data of received messages, also of the notification
// the app was opened from (delivered once per run). Events are raised on the main thread. A failed
// start of its implementation fails the SDK's start.
class IFirebaseMessagingService : public virtual ICoreService {
public:
    virtual ::Engine::Event<const MessageData&>& MessageReceived() = 0;
    virtual ::Engine::Event<const std::string&>& TokenReceived() = 0;
    // The data of the last delivered message; an empty map before any.
    virtual const MessageData& LastMessageData() const = 0;
    // Clears the shown notifications; LastMessageData stays.
    virtual void ClearMessages() = 0;
    // The last token received; none before.
    virtual const std::optional<std::string>& PushToken() const = 0;
    // Reads the launch intent again; a notification already delivered is not delivered twice.
    virtual void FetchMessages() = 0;
    virtual void ManualRegisterNotification() = 0;
};

}  // namespace Vantorin::Firebase
