/*
 * Builds plain panel identifiers, which carry only a name, and formats them for logs.
 */
#include "game/ui/framework/UIPanelIdentifier.h"

#include "platform/scene/ResourceAssets.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// The text is ignored. Each call makes a new object, so two results for one name are not equal
// when compared by identity.
std::shared_ptr<UIPanelIdentifier> UIPanelIdentifier::FromText(std::string_view, std::string_view name) {
    auto identifier = std::make_shared<UIPanelIdentifier>();
    identifier->SetName(Engine::ResourceAssets::NameOf(name));
    return identifier;
}

void UIPanelIdentifier::Setup(const std::shared_ptr<Common::Asset>&) {}

std::string UIPanelIdentifier::ToString() const { return name() + " (" + TypeName() + ")"; }

std::string ToString(const std::shared_ptr<UIPanelIdentifier>& identifier) {
    return identifier ? identifier->ToString() : "none";
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
