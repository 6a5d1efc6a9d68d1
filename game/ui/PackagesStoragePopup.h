#pragma once

#include "game/ui/ElementsListUI.h"
#include "game/ui/framework/UIPopup.h"
#include "game/world/parcels/Package.h"
#include "platform/core/Ref.h"

#include <functional>
#include <vector>

namespace Engine::UI {
class Text;
}

namespace Tollmere {

class PackagesStorage;

// The places of a parcel container, one row each (empty places included), with its fill state and
// how many parcels go out and came in; tapping a filled row hands its parcel to the container's take
// callback.
class PackagesStoragePopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    Engine::Ref<Engine::UI::Text> header, deliveries, pickups;
    Engine::Ref<PackagesListUI> packagesList;
    std::function<void()> hideAction;
    int maxStorage = 0;

    // The container's own list, followed while the container lives.
    void SetPackages(PackagesStorage& storage);
    // A list given by value.
    void SetPackages(const std::vector<Engine::Ref<Package>>& list, int capacity);
    // Gives every row now in the list the callback, so it must follow SetPackages.
    void SetTakeAction(std::function<void(Package*)> onTake);
    void SetHideAction(std::function<void()> action) { hideAction = std::move(action); }
    void OnCloseClick();
    // What a filled row's take button does.
    void Take(Package* package);
    const std::vector<Engine::Ref<Package>>& Packages() const;
    int Capacity() const { return maxStorage; }
    void RenderTexts();

protected:
    void OnShowEnumeratorEnd() override;
    void OnHideEnumeratorStart() override;

private:
    void Fill(const std::vector<Engine::Ref<Package>>& list);

    std::vector<Engine::Ref<Package>> packages;
    Engine::Ref<PackagesStorage> storage_;
    std::function<void(Package*)> takeAction_;
};

}  // namespace Tollmere
