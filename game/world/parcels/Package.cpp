/*
 * Keeps a parcel's printed id, colours and status labels in step with its one order, and turns
 * order and parcel into a save record. SetDeliveryOrder is where an order enters: it stores the
 * order and then redraws everything that depends on it. The label methods share priority, expired
 * and currentLabelKey_, which UpdateStatusLabelsInstant sets. Due-day checks read the game clock
 * at each call, but drawn labels change only when they are refreshed, as TickOnDayChange does.
 */
#include "game/world/parcels/Package.h"

#include "game/core/GameTimeManager.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/parcels/PackagePlace.h"
#include "platform/render/Shader.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Utf8.h"
#include "platform/tween/Tweens.h"
#include "studio/audio/AudioManager.h"
#include "studio/localization/GameText.h"

#include <algorithm>
#include <cmath>

namespace Tollmere {

using Engine::Tweening::Tweens;

namespace {
constexpr float PenaltyFactor = 0.5f;  // PackagesManager::PenaltyForExpiredPackagePercentage
}  // namespace

DeliveryOrder::DeliveryOrder(char16_t letter, std::int32_t number, DeliveryOrderType type, std::int32_t size,
                             std::int32_t cityPointId, float baseReward, float extraReward, std::int32_t expireDay,
                             std::int32_t npcId, DeliveryOrderState state, bool scanned, std::string deliveryContractId)
    : Letter(letter),
      Number(number),
      Size(size),
      Type(type),
      CityPointId(cityPointId),
      BaseReward(baseReward),
      ExtraReward(extraReward),
      ExpireDay(expireDay),
      NpcId(npcId),
      State(state),
      Scanned(scanned),
      DeliveryContractId(std::move(deliveryContractId)) {}

// The record keeps the letter as text and only its first byte is used. Going through unsigned char
// keeps a byte above 127 from being sign-extended into a different character; empty text gives the
// zero character.
DeliveryOrder::DeliveryOrder(const PackageDatabox& record)
    : Letter(record.Letter.empty() ? u'\0' : static_cast<char16_t>(static_cast<unsigned char>(record.Letter[0]))),
      Number(record.Number),
      Size(record.Size),
      Type(static_cast<DeliveryOrderType>(record.Type)),
      CityPointId(record.CityPointId),
      BaseReward(record.BaseReward),
      ExtraReward(record.ExtraReward),
      ExpireDay(record.ExpireDay),
      NpcId(record.NpcId),
      State(static_cast<DeliveryOrderState>(record.State)),
      Scanned(record.Scanned),
      DeliveryContractId(record.DeliveryContractId) {}

// With no clock the day counts as 0, so an order due on day 3 is then neither priority nor
// expired.
int CurrentGameDay() {
    const GameTimeManager* clock = GameTimeManager::Instance();
    return clock ? static_cast<int>(clock->CurrentDayNumber) : 0;
}

std::string LetterText(char16_t letter) {
    std::string out;
    Engine::Utf8::Append(out, letter);
    return out;
}

std::string PackageId(char16_t letter, std::int32_t number) { return LetterText(letter) + std::to_string(number); }

// One block serves all parcels, so its content belongs to whichever call wrote it last. ApplyColor
// therefore sets the colour right before handing the block to a renderer.
Engine::Render::MaterialPropertyBlock& Package::SharedPropertyBlock() {
    static Engine::Render::MaterialPropertyBlock block;
    return block;
}

int Package::BaseColorId() {
    static const int id = Engine::Render::Shader::PropertyToID("_BaseColor");
    return id;
}

void Package::ApplyColor(Engine::Render::Renderer* renderer, const Engine::Color& color) {
    if (!renderer) return;
    auto& block = SharedPropertyBlock();
    block.SetColor(BaseColorId(), color);
    renderer->SetPropertyBlock(block);
}

void Package::SetDeliveryOrder(const Tollmere::DeliveryOrder& order) {
    DeliveryOrder = order;
    // The cached contract belongs to the previous order; dropping it makes GetDeliveryContract
    // look up the new one.
    deliveryContract.reset();
    SetLetterAndNumber(order.Letter, order.Number);
    UpdateIdBackgrounds();
    UpdateStatusLabelsInstant();
    // A parcel can be given an order more than once, and the flag keeps it to a single language
    // handler, which OnDestroy removes.
    if (!languageSubscribed_) {
        GameText::LanguageChanged.Add(this, &Package::OnLanguageChanged);
        languageSubscribed_ = true;
    }
}

void Package::OnDestroy() {
    if (languageSubscribed_) GameText::LanguageChanged.Remove(this, &Package::OnLanguageChanged);
}

// Letter and Number must be set before the texts, because GetName builds from them. Letter A with
// number 12 prints A12.
void Package::SetLetterAndNumber(char16_t letter, std::int32_t number) {
    Letter = letter;
    Number = number;
    Id = PackageId(letter, number);
    for (auto& text : numberTexts)
        if (auto* t = text.get()) t->SetText(GetName());
}

std::string Package::GetName() const { return PackageId(Letter, Number); }

// The two due-day checks exclude each other. An order due on day 5 is neither on day 4, priority
// on day 5 and expired from day 6; without an order both are false.
bool Package::IsPriority() const { return DeliveryOrder && DeliveryOrder->ExpireDay == CurrentGameDay(); }
bool Package::IsExpired() const { return DeliveryOrder && DeliveryOrder->ExpireDay < CurrentGameDay(); }

void Package::MarkAsScanned() {
    if (DeliveryOrder) DeliveryOrder->Scanned = true;
}

// Delivery orders are left as they are. Labels are not redrawn here, so the new state shows at the
// next UpdateStatusLabelsInstant.
void Package::MarkAsPickedUp() {
    if (DeliveryOrder && DeliveryOrder->Type == DeliveryOrderType::PickupFromCity)
        DeliveryOrder->State = DeliveryOrderState::WaitToBeDelivery;
}

float Package::GetCompleteDeliveryOrderReward() const {
    if (!DeliveryOrder) return 0.0f;
    float r = DeliveryOrder->BaseReward + DeliveryOrder->ExtraReward;
    if (IsExpired()) {
        // Only the reduced reward is rounded. A base of 10 and an extra of 2.25 make 12.25, halved
        // to 6.125; times 100 that is 612.5, which goes to the even 612 and gives 6.12.
        r = r * PenaltyFactor;
        // Two places, halves to even, on the double of the halved float.
        r = static_cast<float>(std::nearbyint(static_cast<double>(r) * 100.0) / 100.0);
    }
    return r;
}

// The contract is looked up on first need and then kept. A failed lookup leaves the field empty,
// so the next call tries again.
std::shared_ptr<DeliveryContract> Package::GetDeliveryContract() {
    if (!deliveryContract && DeliveryOrder)
        if (auto* manager = DeliveryContractsManager::Instance())
            deliveryContract = manager->Find(DeliveryOrder->DeliveryContractId);
    return deliveryContract;
}

void Package::SetLabelsActive(bool value) {
    for (auto& label : statusLabels)
        if (auto* object = label.get()) object->SetActive(value);
}

void Package::UpdateStatusLabelsInstant() {
    if (!DeliveryOrder) {
        HideStatusLabelsInstant();
        return;
    }
    const auto& order = *DeliveryOrder;
    // A delivery parcel not yet scanned and a pickup parcel not yet collected show no label, even
    // when they are due today.
    const bool waiting =
        (order.Type == DeliveryOrderType::DeliveryToCity && !order.Scanned) ||
        (order.Type == DeliveryOrderType::PickupFromCity && order.State == DeliveryOrderState::WaitToBePickup);
    if (waiting) {
        HideStatusLabelsInstant();
        return;
    }
    Engine::Color color;
    if (IsPriority()) {
        priority = true;
        expired = false;
        currentLabelKey_ = "UI_PACKAGE_LABEL_PRIORITY_TODAY";
        color = priorityStatusBackgroundColor;
    } else if (IsExpired()) {
        priority = false;
        expired = true;
        currentLabelKey_ = "UI_PACKAGE_LABEL_DELAYED";
        color = expiredStatusBackgroundColor;
    } else {
        HideStatusLabelsInstant();
        return;
    }
    SetLabelsActive(true);
    for (auto& background : statusLabelsBackgrounds)
        if (auto* sprite = background.get()) sprite->color = color;
    // Sprites take the colour directly, while the other renderers get it through the shared
    // property block.
    for (auto& renderer : statusLabelsBackgroundsRenderers) ApplyColor(renderer.get(), color);
    UpdateStatusLabelsTexts();
}

// The refresh comes first so that text and colours are settled before the labels start to grow.
void Package::ShowStatusLabels(float delay) {
    UpdateStatusLabelsInstant();
    if (!priority && !expired) return;
    ScaleLabelsIn(true, delay);
}

void Package::ShowStatusLabelsAnim() { ScaleLabelsIn(false, 0.0f); }

void Package::ScaleLabelsIn(bool fromZero, float delay) {
    for (auto& label : statusLabels) {
        auto* object = label.get();
        if (!object) continue;
        object->SetActive(true);
        Engine::Transform& t = object->transform();
        // A tween still running from an earlier call would fight the new one over the same scale,
        // so it is stopped first.
        Tweens::Kill(t);
        // Zero is set at once, not when the tween begins, so the label stays invisible during the
        // delay. Without fromZero it grows from whatever scale it has.
        if (fromZero) t.SetLocalScale(Engine::Vector3::zero());
        Tweens::Scale(t, 1.0f, LabelsAnimDuration).SetDelay(delay).SetEase(Engine::Tweening::Ease::OutBack);
    }
}

void Package::HideStatusLabelsInstant() { SetLabelsActive(false); }

void Package::UpdateStatusLabelsTexts() {
    const std::string text = GameText::Localize(currentLabelKey_);
    for (auto& label : statusLabelsTexts)
        if (auto* t = label.get()) t->SetText(text);
}

void Package::OnLanguageChanged() {
    if (priority || expired) UpdateStatusLabelsTexts();
}

// A parcel without an order gets the delivery colour.
void Package::UpdateIdBackgrounds() {
    const bool pickup = DeliveryOrder && DeliveryOrder->Type == DeliveryOrderType::PickupFromCity;
    const Engine::Color color = pickup ? pickupPackageBackgroundColor : deliveryPackageBackgroundColor;
    for (auto& renderer : idBackgroundsRenderers) ApplyColor(renderer.get(), color);
}

void Package::UpdatePriorityText() {
    auto* text = priorityText.get();
    if (!text) return;
    if (!DeliveryOrder) {
        text->sceneObject().SetActive(false);
        return;
    }
    text->sceneObject().SetActive(true);
    if (IsPriority())
        text->SetText("Today priority");
    else if (IsExpired())
        text->SetText("Expired");
    else
        text->SetText(Engine::Format("Deliver before {0} day", DeliveryOrder->ExpireDay));
}

void Package::PlayScanSound() {
    if (!scanSound) return;
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance()) audio->PlaySfx(scanSound);
}

// The parcel is made inert before it moves, so it cannot be grabbed or pushed on its way to the
// point. It is only deactivated at the end, not destroyed, and the callback does nothing if the
// parcel is gone by then.
void Package::MoveToPointAndHide(Engine::Transform& point, bool instant) {
    SetColliderEnabled(false);
    SetInteractionEnabled(false);
    DestroyRigidbody();
    Engine::Ref<Package> self(this);
    SetParentAndLocalMoveToWithScaleToZero(point, Engine::Vector3::zero(), LabelsAnimDuration, instant, [self] {
        if (Package* package = self.get()) package->sceneObject().SetActive(false);
    });
}

// The list is taken by value, so the caller's own order stays untouched. The comparison relies on
// PackageSize values rising with size.
std::vector<Package*> Package::OrderPackagesBiggestToSmallest(std::vector<Package*> packages) {
    std::stable_sort(packages.begin(), packages.end(), [](const Package* a, const Package* b) {
        return static_cast<int>(a->size) > static_cast<int>(b->size);
    });
    return packages;
}

// A medium parcel carries small and medium ones and refuses a big one, unless
// allowBiggerPackagesOnIt lifts the rule.
bool Package::AllowPackageOnIt(const Package& other) const {
    return allowBiggerPackagesOnIt || static_cast<int>(size) >= static_cast<int>(other.size);
}

bool Package::CanInteractWithTarget(GrabbedObjectTarget& target) {
    // The namespace is needed because the plain name means the field of this class. The cast also
    // accepts types derived from the place, such as the pile.
    return dynamic_cast<Tollmere::PackagePlace*>(&target) != nullptr;
}

std::shared_ptr<PackageDatabox> Package::ToDatabox() const {
    const Engine::Transform& t = transform();
    // A parcel without an order is saved with the default order's values. Letter, number and size
    // come from the parcel itself, not from the order.
    const Tollmere::DeliveryOrder order = DeliveryOrder.value_or(Tollmere::DeliveryOrder{});
    return std::make_shared<PackageDatabox>(
        t.position(), t.eulerAngles(), Letter, Number, static_cast<std::int32_t>(order.Type),
        static_cast<std::int32_t>(size), order.CityPointId, order.BaseReward, order.ExtraReward, order.ExpireDay,
        order.NpcId, static_cast<std::int32_t>(order.State), order.Scanned, order.DeliveryContractId);
}

}  // namespace Tollmere
