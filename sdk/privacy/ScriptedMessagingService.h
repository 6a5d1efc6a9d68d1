#pragma once

#include "sdk/privacy/IFirebaseMessagingService.h"

#include <optional>
#include <string>

// A push messaging service whose token a test sets and announces. Tests put it into the SDK core with
// Core::SetServices.
namespace Vantorin::Firebase::Testing {

class ScriptedMessagingService final : public IFirebaseMessagingService {
public:
    std::optional<std::string> token;

    // A new token, as the platform announces it.
    void ReceiveToken(const std::string& newToken) {
        token = newToken;
        tokenReceived.Raise(newToken);
    }

    bool IsInitialized() const override { return initialized; }
    void Initialize() override { initialized = true; }
    void Deinitialize() override { initialized = false; }

    ::Engine::Event<const MessageData&>& MessageReceived() override { return messageReceived; }
    ::Engine::Event<const std::string&>& TokenReceived() override { return tokenReceived; }
    const MessageData& LastMessageData() const override { return lastMessage; }
    void ClearMessages() override {}
    const std::optional<std::string>& PushToken() const override { return token; }
    void FetchMessages() override {}
    void ManualRegisterNotification() override {}

private:
    bool initialized = true;
    MessageData lastMessage = std::map<std::string, std::string>{};
    ::Engine::Event<const MessageData&> messageReceived;
    ::Engine::Event<const std::string&> tokenReceived;
};

}  // namespace Vantorin::Firebase::Testing
