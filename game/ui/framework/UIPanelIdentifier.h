#pragma once

#include "studio/common/Identifier.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// Names a view or a popup; compared by identity.
class UIPanelIdentifier : public Common::Identifier {
public:
    static std::shared_ptr<UIPanelIdentifier> FromText(std::string_view text, std::string_view name);

    // Fills what the identifier derives from a context object; nothing here.
    virtual void Setup(const std::shared_ptr<Common::Asset>& context);
    // "<name> (<type>)", for log lines.
    std::string ToString() const;

protected:
    virtual const char* TypeName() const { return "UIPanelIdentifier"; }
};

// Its text form, "none" for a missing one.
std::string ToString(const std::shared_ptr<UIPanelIdentifier>& identifier);

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
