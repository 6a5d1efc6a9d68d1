#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "studio/common/Singleton.h"

#include <string>

namespace Tollmere {

// The put-down panel: a button that drops what the player carries.
class CarryingObjectSectionUI final : public VorlGames::Common::StaticInstance<CarryingObjectSectionUI> {
public:
    // Scene settings.
    Engine::Ref<Engine::SceneObject> panel;
    // What the text field shows.
    std::string putObjectText;

    // Shows `putKey` upper-cased as it stands, not localized.
    void Show(const std::string& putKey);
    void Hide();
    // The panel's button.
    void PutObject();
};

}  // namespace Tollmere
