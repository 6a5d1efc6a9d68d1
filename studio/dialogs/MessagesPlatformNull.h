#pragma once

#include "studio/dialogs/IMessagesPlatform.h"

namespace NativeMessages {

// For platforms without system dialogs: every request is answered with an error line.
class MessagesPlatformNull final : public IMessagesPlatform {
public:
    void ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no) override;
    void ShowMessage(const std::string& title, const std::string& message, const std::string& ok) override;
    void HideAllPopUps() override;

private:
    void Error();
};

}  // namespace NativeMessages
