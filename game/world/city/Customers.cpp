/*
 * Runs both customer exchanges from the player's interaction to the completed order. A delivery
 * has two stages: the player's parcel is accepted and money is held out, and only taking the money
 * completes the order and releases the customer. A pick-up has one stage, in which handing over
 * the parcel completes the order at once. The deliveryDone and pickupDone flags separate waiting
 * from leaving; they stop further exchanges and choose the walk animation. The player, map, city
 * and sound managers are looked up at each use and skipped when absent.
 */
#include "game/world/city/Customers.h"

#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/world/city/CityManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Tasks.h"
#include "platform/tween/Tweens.h"
#include "studio/audio/AudioManager.h"

namespace Tollmere {

using Animations = NpcModel::NpcAnimations;

namespace {
PlayerController* CurrentPlayer() {
    auto* players = PlayerManager::Instance();
    return players ? players->Player() : nullptr;
}
// Gives null for empty hands and also for a held object that is not a parcel, so a delivery
// customer treats both alike.
Package* CarriedPackage() { return dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject()); }
bool PlayerHasSomethingInHands() {
    PlayerController* player = CurrentPlayer();
    // Without a player the shared grabbed object decides.
    return player ? player->HaveGrabbedObject() : PlayerGrabbingController::CurrentGrabbedObject() != nullptr;
}
void PlaySound(const std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound>& sound) {
    if (!sound) return;
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance()) audio->PlaySfx(sound);
}
void RemoveRouteMinimapItem(GameMinimapItem* item) {
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->RemoveRouteMinimapItem(item);
}

void SetLabel(Engine::SceneObject* canvas, Engine::Render::WorldText* text, const Package* parcel, bool on) {
    // The label needs a parcel as well as the request: switching it on without one hides the
    // canvas and clears the text.
    const bool shown = on && parcel;
    if (canvas) canvas->SetActive(shown);
    if (text) text->SetText(shown ? parcel->Id : std::string());
}
}  // namespace

// ---- delivery ----

Engine::Transform* WaitForDeliveryNpc::MoneyPoint() const {
    const NpcMoneyInteractable* money = moneyInteractable.get();
    return money ? &money->transform() : nullptr;
}

void WaitForDeliveryNpc::SetWaitForPackage(Package* package) {
    waitForPackage = package ? Engine::Ref<Package>(*package) : Engine::Ref<Package>();
    // Reset with each new parcel, so a figure that has already served one order can accept the
    // next.
    deliveryDone = false;
    // Must follow the assignment above, because the label reads its id from waitForPackage.
    SetPackageTextActive(true);
}

void WaitForDeliveryNpc::SetPackageTextActive(bool on) {
    SetLabel(packageIdCanvas.get(), packageText.get(), waitForPackage.get(), on);
}

bool WaitForDeliveryNpc::CanInteract(InteractionInfo& info) {
    // Filled in before any return, so a refused call leaves no text from an earlier one.
    info = InteractionInfo{false, "", InteractionsIcons::None};
    const Package* carried = CarriedPackage();
    if (deliveryDone || !carried || !CanGetPackage(*carried)) return false;
    info = InteractionInfo{true, GameText::Localize("UI_GIVE_PACKAGE"), InteractionsIcons::Hand};
    return true;
}

bool WaitForDeliveryNpc::ShouldShowCantInteractInfo(InteractionInfo& info) {
    info = InteractionInfo{false, "", InteractionsIcons::Cant};
    const Package* carried = CarriedPackage();
    // The same test as in CanInteract with the parcel match reversed, so at most one of the two
    // answers true. With empty hands or after the hand-over both are false.
    if (deliveryDone || !carried || CanGetPackage(*carried)) return false;
    info = InteractionInfo{false, GameText::Localize("UI_WRONG_PACKAGE"), InteractionsIcons::Cant};
    return true;
}

void WaitForDeliveryNpc::PlayWalkAnim() { PlayAnim(deliveryDone ? Animations::Walk_Carrying : Animations::Walk); }

bool WaitForDeliveryNpc::TryAddPackage(Package& package) {
    if (!waitForPackage.get() || deliveryDone || !CanGetPackage(package)) return false;
    // Only marks the parcel as accepted; moving it is left to AddPackageAnim. waitForPackage stays
    // set because OnGetMoney still needs the parcel.
    deliveryDone = true;
    return true;
}

void WaitForDeliveryNpc::MoveIntoSocket(Package& package, Engine::Transform* socket) {
    package.canInteract = false;
    package.SetPhysicsEnabled(false);
    package.DestroyRigidbody();
    // Without a socket the parcel keeps its place, but it still loses its physics and is scaled to
    // full size.
    if (socket) package.SetParentAndResetPositionWithAnim(*socket, false, nullptr);
    Engine::Tweening::Tweens::Scale(package.transform(), Engine::Vector3{1, 1, 1}, 0.2f);
}

void WaitForDeliveryNpc::AddPackageAnim(Package& package) { MoveIntoSocket(package, packagePoint.get()); }
void WaitForDeliveryNpc::AddPackageToHandsAnim(Package& package) { MoveIntoSocket(package, packageHandsPoint.get()); }

void WaitForDeliveryNpc::Interact() {
    PlayerController* player = CurrentPlayer();
    // The player object carries out the transfer and calls back into TryAddPackage. A refusal
    // there ends the interaction before any money is shown.
    if (!player || !player->TryGiveGrabbedPackageTo(*this)) return;
    OnGivePackage();
}

void WaitForDeliveryNpc::OnGivePackage() {
    SetPackageTextActive(false);
    if (PlayerController* player = CurrentPlayer()) RotateTowards(player->transform().position());
    GiveMoney();
    OnGivePackageEvent.Raise();
}

void WaitForDeliveryNpc::GiveMoney() {
    PlayAnim(Animations::Give);
    if (NpcMoneyInteractable* money = moneyInteractable.get()) {
        money->sceneObject().SetActive(true);
        // The money is visible at once but locked, and EnableMoneyAfterDelay unlocks it after one
        // second.
        money->canInteract = false;
        money->SetOnInteraction([this] { OnGetMoney(); });
    }
    // A task, not a routine: hiding the figure must not hold the money back.
    EnableMoneyAfterDelay().Forget();
}

Engine::Task<> WaitForDeliveryNpc::EnableMoneyAfterDelay() {
    co_await Engine::Tasks::WaitScaledSeconds(1.0);
    // This is the flag OnGetMoney tests, so an attempt to take the money before this point has no
    // effect.
    if (NpcMoneyInteractable* money = moneyInteractable.get()) money->canInteract = true;
}

void WaitForDeliveryNpc::OnGetMoney() {
    NpcMoneyInteractable* money = moneyInteractable.get();
    // The money pays once: the next line hides it, so a second interaction stops at this check.
    if (!money || !money->canInteract || !money->sceneObject().activeSelf()) return;
    money->sceneObject().SetActive(false);
    Package* package = waitForPackage.get();
    // The parcel goes into the customer's hands before the order is completed, to match the
    // carrying animation and the walk away with it.
    if (package) AddPackageToHandsAnim(*package);
    PlayAnim(Animations::Idle_Carrying);
    if (package)
        if (auto* packages = PackagesManager::Instance()) packages->RegisterCompletedPackageDelivery(*package);
    if (NpcCityPoint* point = npcCityPoint.get()) RemoveRouteMinimapItem(point->GetGameMinimapItem());
    if (auto* npcs = NpcManager::Instance()) npcs->ReleaseNpcAfterCompletedOrder(*this);
    // The advertisement is tried only when the rating popup did not appear, so the two do not
    // follow the same delivery.
    if (auto* game = GameManager::Instance(); game && !game->TryShowRateUsPopup())
        game->TryShowInterstitialDelayed(2.0f, GameAnalyticsManager::InterstitialSource::DELIVERY_PACKAGE_TO_NPC);
    PlaySound(getMoneySound);
    OnGetMoneyEvent.Raise();
}

// ---- pick-up ----

void WaitForPickupNpc::SetPackage(Package* parcel) {
    package = parcel ? Engine::Ref<Package>(*parcel) : Engine::Ref<Package>();
    // Cleared before the label and animation are set, so a reused figure counts as waiting again.
    pickupDone = false;
    SetPackageTextActive(parcel != nullptr);
    PlayAnim(Animations::Idle_Carrying);
    if (!parcel) return;
    // The parcel cannot be taken directly; it leaves only through this customer's own interaction.
    parcel->canInteract = false;
    if (Engine::Transform* socket = packagePoint.get()) parcel->transform().SetParent(socket, false);
    parcel->SetPhysicsEnabled(false);
    parcel->DestroyRigidbody();
    // Set after the parenting, so that zero means the socket's origin and not a place in the
    // world.
    parcel->transform().SetLocalPosition({0, 0, 0});
    parcel->transform().SetLocalScale({1, 1, 1});
    // A parcel waiting for pick-up may have been hidden at its spot until its customer came.
    parcel->sceneObject().SetActive(true);
}

void WaitForPickupNpc::OnEnable() {
    // Starts the carrying pose again when the figure is switched back on while still waiting.
    // After the hand-over it must not return.
    if (package.get() && !pickupDone) PlayAnim(Animations::Idle_Carrying);
}

void WaitForPickupNpc::SetPackageTextActive(bool on) {
    SetLabel(packageIdCanvas.get(), packageText.get(), package.get(), on);
}

bool WaitForPickupNpc::CanInteract(InteractionInfo& info) {
    info = InteractionInfo{false, "", InteractionsIcons::None};
    // Needs empty hands, where ShouldShowCantInteractInfo needs full ones, so the offer and the
    // refusal never show together.
    if (pickupDone || PlayerHasSomethingInHands() || !package.get()) return false;
    info = InteractionInfo{true, GameText::Localize("UI_TAKE_PACKAGE"), InteractionsIcons::Hand};
    return true;
}

bool WaitForPickupNpc::ShouldShowCantInteractInfo(InteractionInfo& info) {
    info = InteractionInfo{false, "", InteractionsIcons::Cant};
    if (pickupDone || !PlayerHasSomethingInHands() || !package.get()) return false;
    info = InteractionInfo{false, GameText::Localize("UI_CANT_TAKE_PACKAGE_WITH_SOMETHING_IN_HANDS"),
                           InteractionsIcons::Cant};
    return true;
}

void WaitForPickupNpc::PlayWalkAnim() { PlayAnim(pickupDone ? Animations::Walk : Animations::Walk_Carrying); }

bool WaitForPickupNpc::TryRemovePackage(Package& parcel) {
    // A repeated call after the hand-over answers true because pickupDone is set. A customer that
    // was never given a parcel answers false.
    if (!CanGivePackage(parcel)) return pickupDone;
    package = Engine::Ref<Package>();
    pickupDone = true;
    return true;
}

void WaitForPickupNpc::Interact() {
    // Kept in a local pointer because TryRemovePackage empties the package reference during the
    // transfer, while the steps below still need the parcel.
    Package* parcel = package.get();
    PlayerController* player = CurrentPlayer();
    if (!parcel || !player || !player->TryGetPackageFrom(*this, *parcel)) return;
    PlayAnim(Animations::Idle);
    SetPackageTextActive(false);
    if (auto* packages = PackagesManager::Instance()) packages->RegisterCompletedPackagePickup(*parcel);
    // Finds the spot through the parcel's order, whereas the route marker below is reached through
    // the customer's own spot reference.
    if (auto* city = CityManager::Instance()) city->SetCityPointMinimapItemActiveForPackage(*parcel, false);
    if (NpcCityPoint* point = npcCityPoint.get()) RemoveRouteMinimapItem(point->GetGameMinimapItem());
    if (auto* npcs = NpcManager::Instance()) npcs->ReleaseNpcAfterCompletedOrder(*this);
    if (auto* game = GameManager::Instance())
        game->TryShowInterstitialDelayed(1.0f, GameAnalyticsManager::InterstitialSource::PICKUP_PACKAGE_FROM_NPC);
    PlaySound(getPackageSound);
}

}  // namespace Tollmere
