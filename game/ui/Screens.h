#pragma once

#include "game/ui/ControlsTutorialPopup.h"
#include "game/ui/FuelingUIPopup.h"
#include "game/ui/MenuView.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/TopBarView.h"
#include "game/ui/TutorialView.h"
#include "game/ui/framework/UIPopup.h"
#include "game/ui/framework/UIView.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "game/world/Package.h"

#include <functional>
#include <string>
#include <vector>

// The screens the facade opens, with only what the facade hands them; each screen's own behaviour
// is added where it is built.
namespace Tollmere {

class DeliveryContract;
class DeliveryTruck;
class GasPump;
class TutorialObjective;
class UpgradeContract;


class PackagesStoragePopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    std::function<void()> hideAction;

    void SetPackages(const std::vector<Engine::Ref<Package>>& list, int maxStorage) {
        packages = list;
        capacity = maxStorage;
    }
    void SetTakeAction(std::function<void(Package*)> onTake) { takeAction = std::move(onTake); }
    // What a tap on a listed parcel does.
    void Take(Package* package) {
        // The action may hide and refill this popup: run a copy.
        if (auto take = takeAction) take(package);
    }
    const std::vector<Engine::Ref<Package>>& Packages() const { return packages; }
    int Capacity() const { return capacity; }

private:
    std::vector<Engine::Ref<Package>> packages;
    int capacity = 0;
    std::function<void(Package*)> takeAction;
};

}  // namespace Tollmere
#include "game/ui/TruckPopups.h"
namespace Tollmere {

}  // namespace Tollmere
#include "game/ui/PurchasePopups.h"
namespace Tollmere {

class ContextMenuPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    struct ButtonInfo {
        std::string LocalizationKey;
        std::function<void()> Action;
    };
    void SetButtonsInfo(std::vector<ButtonInfo> infos) { buttonInfos = std::move(infos); }
    std::vector<ButtonInfo> buttonInfos;
};
using ButtonInfo = ContextMenuPopup::ButtonInfo;

}  // namespace Tollmere

#include "game/ui/EmergencyPopups.h"

#include "game/ui/AutoGpsAndSummonPopups.h"
namespace Tollmere {

class EndDayPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // With priority parcels due today the prolong offer comes first; otherwise the day ends.
    void OnAcceptClick();
};
class PackagesProlongPriorityPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {};

// Two buttons whose texts come from functions, so they follow language changes.
class DialogPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    std::function<std::string()> getTitleTextFunc;
    std::function<std::string()> getBodyTextFunc;
    std::function<std::string()> getAcceptTextFunc;
    std::function<std::string()> getRejectTextFunc;
    bool showRejectButton = true;
    std::function<void()> onAcceptClick;
    std::function<void()> onRejectClick;
};

}  // namespace Tollmere
