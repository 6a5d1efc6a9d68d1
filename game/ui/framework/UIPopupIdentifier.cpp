/*
 * Loads popup identifiers from text and points them at their template, which can be released on
 * request.
 */
#include "game/ui/framework/UIPopupIdentifier.h"

#include "platform/scene/DataAsset.h"
#include "studio/common/VorlSettings.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

std::shared_ptr<UIPopupIdentifier> UIPopupIdentifier::FromText(std::string_view text, std::string_view name) {
    auto identifier = std::make_shared<UIPopupIdentifier>();
    // A failed read yields null, so callers must check the result.
    if (!Engine::DataAsset::ReadInto(text, name, *identifier)) return nullptr;
    identifier->SetName(Engine::ResourceAssets::NameOf(name));
    return identifier;
}

void UIPopupIdentifier::Setup(const std::shared_ptr<Common::Asset>& context) {
    if (!context) return;
    // With folder "Popups" and a template named "Shop", the path becomes "Popups/Shop". A null
    // context keeps the current reference.
    prefabGetAsset = Common::GetAsset<Common::TemplateAsset>(
        Common::VorlSettings::Instance()->PopupsFolderInResourcesPath + "/" + context->name());
}

void UIPopupIdentifier::ReleaseAsset() {
    if (releaseAsset) prefabGetAsset.ReleaseAsset();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
