#pragma once

#include "game/core/SaveRecords.h"
#include "game/world/interaction/Grabbable.h"
#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tollmere {

class DeliveryContract;
class PackagePlace;

// Their values are written into the save.
enum class PackageSize : std::int32_t { Small = 0, Medium = 1, Big = 2 };
enum class DeliveryOrderType : std::int32_t { DeliveryToCity = 0, PickupFromCity = 1 };
enum class DeliveryOrderState : std::int32_t { WaitToBeDelivery = 0, WaitToBePickup = 1 };

// What a parcel is worth, where it goes or comes from, when it is due and how far it has come.
struct DeliveryOrder {
    char16_t Letter = u'A';
    std::int32_t Number = 0;
    std::int32_t Size = 0;
    DeliveryOrderType Type = DeliveryOrderType::DeliveryToCity;
    std::int32_t CityPointId = 0;
    float BaseReward = 0;
    float ExtraReward = 0;
    std::int32_t ExpireDay = 0;
    std::int32_t NpcId = 0;
    DeliveryOrderState State = DeliveryOrderState::WaitToBeDelivery;
    bool Scanned = false;
    std::string DeliveryContractId;

    DeliveryOrder() = default;
    DeliveryOrder(char16_t letter, std::int32_t number, DeliveryOrderType type, std::int32_t size,
                  std::int32_t cityPointId, float baseReward, float extraReward, std::int32_t expireDay,
                  std::int32_t npcId, DeliveryOrderState state, bool scanned, std::string deliveryContractId);
    explicit DeliveryOrder(const PackageDatabox& record);
};

// A parcel: a carriable object with exactly one order, its id printed on it and status labels that
// follow its due day.
class Package : public Grabbable {
public:
    static constexpr float LabelsAnimDuration = 0.3f;

    // Template settings.
    PackageSize size = PackageSize::Small;
    bool allowBiggerPackagesOnIt = false;
    std::vector<Engine::Ref<Engine::Render::WorldText>> numberTexts;
    Engine::Ref<Engine::Render::WorldText> priorityText;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> scanSound;
    std::vector<Engine::Ref<Engine::Render::Renderer>> idBackgroundsRenderers;
    Engine::Color deliveryPackageBackgroundColor = Engine::Color::white();
    Engine::Color pickupPackageBackgroundColor = Engine::Color::white();
    std::vector<Engine::Ref<Engine::SceneObject>> statusLabels;
    std::vector<Engine::Ref<Engine::Render::SpriteRenderer>> statusLabelsBackgrounds;
    std::vector<Engine::Ref<Engine::Render::Renderer>> statusLabelsBackgroundsRenderers;
    std::vector<Engine::Ref<Engine::Render::WorldText>> statusLabelsTexts;
    Engine::Color priorityStatusBackgroundColor = Engine::Color::white();
    Engine::Color expiredStatusBackgroundColor = Engine::Color::white();

    std::string Id;
    char16_t Letter = u'A';
    std::int32_t Number = 0;
    std::optional<Tollmere::DeliveryOrder> DeliveryOrder;
    // The single-parcel place holding it; piles and storages leave it empty.
    Engine::Ref<Tollmere::PackagePlace> PackagePlace;

    void SetDeliveryOrder(const Tollmere::DeliveryOrder& order);
    void SetLetterAndNumber(char16_t letter, std::int32_t number);
    std::string GetName() const;
    bool IsPriority() const;
    bool IsExpired() const;
    bool IsScanned() const { return DeliveryOrder && DeliveryOrder->Scanned; }
    void MarkAsScanned();
    void MarkAsPickedUp();
    float GetCompleteDeliveryOrderReward() const;
    std::shared_ptr<DeliveryContract> GetDeliveryContract();
    void UpdateStatusLabelsInstant();
    void ShowStatusLabels(float delay);
    void ShowStatusLabelsAnim();
    void HideStatusLabelsInstant();
    void UpdateStatusLabelsTexts();
    void TickOnDayChange() { UpdateStatusLabelsInstant(); }
    void UpdateIdBackgrounds();
    void UpdatePriorityText();
    void PlayScanSound();
    void MoveToPointAndHide(Engine::Transform& point, bool instant);
    // Big first; equal sizes keep their order.
    static std::vector<Package*> OrderPackagesBiggestToSmallest(std::vector<Package*> packages);
    bool AllowPackageOnIt(const Package& other) const;
    bool CanInteractWithTarget(GrabbedObjectTarget& target) override;
    std::shared_ptr<PackageDatabox> ToDatabox() const;

    bool ShowsPriorityLabel() const { return priority; }
    bool ShowsExpiredLabel() const { return expired; }
    const std::string& CurrentLabelKey() const { return currentLabelKey_; }

    // The renderer override shared by every parcel, and the colour property it sets.
    static Engine::Render::MaterialPropertyBlock& SharedPropertyBlock();
    static int BaseColorId();

protected:
    void OnDestroy() override;

private:
    void OnLanguageChanged();
    void SetLabelsActive(bool value);
    void ScaleLabelsIn(bool fromZero, float delay);
    static void ApplyColor(Engine::Render::Renderer* renderer, const Engine::Color& color);

    std::shared_ptr<DeliveryContract> deliveryContract;
    std::string currentLabelKey_;
    bool priority = false;
    bool expired = false;
    bool languageSubscribed_ = false;
};

// The current day number of the game clock; 0 without one.
int CurrentGameDay();
// The letter as UTF-8 text.
std::string LetterText(char16_t letter);
// "{0}{1}" of letter and number.
std::string PackageId(char16_t letter, std::int32_t number);

}  // namespace Tollmere
