#pragma once

#include "game/ui/framework/UIPanelIdentifier.h"
#include "platform/core/Task.h"
#include "studio/common/GetAsset.h"
#include "studio/common/TemplateAsset.h"

#include <memory>

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// Names a popup and locates its template.
class UIPopupIdentifier : public UIPanelIdentifier {
public:
    Common::GetAsset<Common::TemplateAsset> prefabGetAsset;
    // Release the template once a destroyed instance is gone.
    bool releaseAsset = false;

    // Read from its file: {"prefabGetAsset": {"getAssetMethod": "ByResources", "assetPath": ...},
    // "releaseAsset": false}.
    static std::shared_ptr<UIPopupIdentifier> FromText(std::string_view text, std::string_view name);

    // Given the template, the reference becomes the resources path of that template's name in the
    // studio's popups folder.
    void Setup(const std::shared_ptr<Common::Asset>& context) override;
    Common::GetAsset<Common::TemplateAsset>& PrefabGetAsset() { return prefabGetAsset; }
    std::shared_ptr<Common::TemplateAsset> GetPrefab() { return prefabGetAsset.Get(); }
    Engine::Task<std::shared_ptr<Common::TemplateAsset>> GetPrefabAsync() { return prefabGetAsset.GetAsync(); }
    // Only when releaseAsset is set.
    void ReleaseAsset();

protected:
    const char* TypeName() const override { return "UIPopupIdentifier"; }
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
