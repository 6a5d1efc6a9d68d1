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
        tokenReceived_.Raise(newToken);
    }

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void Deinitialize() override { initialized_ = false; }

    ::Engine::Event<const MessageData&>& MessageReceived() override { return messageReceived_; }
    ::Engine::Event<const std::string&>& TokenReceived() override { return tokenReceived_; }
    const MessageData& LastMessageData() const override { return lastMessage_; }
    void ClearMessages() override {}
    const std::optional<std::string>& PushToken() const override { return token; }
    void FetchMessages() override {}
    void ManualRegisterNotification() override {}

private:
    bool initialized_ = true;
    MessageData lastMessage_ = std::map<std::string, std::string>{};
    ::Engine::Event<const MessageData&> messageReceived_;
    ::Engine::Event<const std::string&> tokenReceived_;
};

}  // namespace Vantorin::Firebase::Testing
