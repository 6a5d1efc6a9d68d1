#pragma once

#include "game/world/Interaction.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// The row of action buttons: button i offers action i of the list it was shown.
class InteractionsButtonsUI final : public VorlGames::Common::Singleton<InteractionsButtonsUI> {
public:
    // Scene setting: the button objects, in order.
    std::vector<Engine::Ref<Engine::SceneObject>> buttons;

    // Actions beyond the number of buttons are not shown.
    void ShowActions(const ActionList& actions);
    // The action of a shown button and its localized caption; none for a hidden one.
    ActionBase* ActionAt(int index) const;
    std::string CaptionAt(int index) const;
    // A tap on button i.
    void OnButtonClicked(int index);

private:
    ActionList shown;
};

}  // namespace Tollmere
