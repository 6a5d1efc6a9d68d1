#pragma once

#include <string>

namespace NativeMessages {

// A back end for system dialogs. A pressed button comes back through NativeMessagesEvents.
class IMessagesPlatform {
public:
    virtual ~IMessagesPlatform() = default;
    virtual void ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                            const std::string& no) = 0;
    virtual void ShowMessage(const std::string& title, const std::string& message, const std::string& ok) = 0;
    virtual void HideAllPopUps() = 0;
};

}  // namespace NativeMessages
