/*
 * Keeps the customer hours and creates, tracks and removes customer figures. City spots ask it for
 * a figure matching an order's NpcId, and each spawned one joins packageNpcList, the list of
 * customers still waiting. A completed order takes its customer off the list and lets it walk
 * away, while a dropped order destroys it at once. The clock drives two messages, each shown once
 * until OnDayChanged clears its flag.
 */
#include "game/world/city/NpcManager.h"

#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/MyExtensions.h"
#include "game/ui/UIManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/city/Customers.h"
#include "platform/core/Debug.h"
#include "platform/core/Tasks.h"
#include "platform/scene/Templates.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <set>

namespace Tollmere {

namespace {
// Returns null if the template cannot be instantiated or lacks the wanted component; in the second
// case the new object is destroyed again so no stray figure remains. On success the customer knows
// its spot and is listed before the caller hands it the parcel.
template <class Customer>
Customer* SpawnCustomer(NpcManager& manager, const std::string& templateName, NpcCityPoint& point) {
    Engine::SceneObject* object = Engine::Templates::Instantiate(templateName, point.transform().position(),
                                                                 point.transform().rotation(), &manager.transform());
    if (!object) return nullptr;
    auto* customer = object->GetComponent<Customer>();
    if (!customer) {
        Engine::Debug::LogError(Engine::Format("NpcManager: the template {0} holds no customer", templateName));
        Engine::Object::Destroy(object);
        return nullptr;
    }
    customer->SetPoint(point);
    manager.packageNpcList.push_back(customer);
    return customer;
}

std::string Joined(const std::vector<int>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out;
}

// Without a clock the time is 0, which lies before the default start of 28800, so no customer
// would appear.
float CurrentClockTime() {
    const GameTimeManager* clock = GameTimeManager::Instance();
    return clock ? clock->CurrentTime : 0.0f;
}

void ShowQuickInfo(const std::string& text) {
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(text, -1.0f);
}
}  // namespace

// Validation errors are only logged and setup goes on with the same data.
void NpcManager::Initialize() {
    for (const std::string& error : Validate()) Engine::Debug::LogError(error);
    // The list holds plain pointers, so clearing it destroys no figure.
    packageNpcList.clear();
    NpcStartShowText = GameTimeManager::GetTimeLocalized(timeBetweenNpcShow.x);
    NpcEndShowText = GameTimeManager::GetTimeLocalized(timeBetweenNpcShow.y);
    if (auto* clock = GameTimeManager::Instance(); clock && !subscribed_) {
        clock->OnDayTimeChanged.Add(this, &NpcManager::CheckMessages);
        subscribed_ = true;
    }
    TutorialObjective* delivery = minTutorialStepToShowDeliveryNpc.get();
    ShowDeliveryNpc = !delivery || delivery->Completed();
    // A false flag means the objective exists and is not completed, so the pointer is not null
    // here.
    if (!ShowDeliveryNpc) delivery->AddOnCompleteOnce(this, [this] { ShowDeliveryNpc = true; });
    TutorialObjective* pickup = minTutorialStepToShowPickupNpc.get();
    ShowPickupNpc = !pickup || pickup->Completed();
    if (!ShowPickupNpc) pickup->AddOnCompleteOnce(this, [this] { ShowPickupNpc = true; });
}

void NpcManager::OnDestroy() {
    if (auto* clock = GameTimeManager::Instance()) clock->OnDayTimeChanged.Remove(this, &NpcManager::CheckMessages);
}

std::vector<std::string> NpcManager::Validate() const {
    std::vector<std::string> errors;
    std::set<int> ids;
    for (const NpcData& data : npcData) {
        if (!ids.insert(data.id).second)
            errors.push_back(Engine::Format("NpcManager: the figure type id {0} is used twice", data.id));
        // An empty template name is accepted; only a name without a matching template is reported.
        for (const std::string* name : {&data.waitForDeliveryTemplate, &data.waitForPickupTemplate})
            if (!name->empty() && !Engine::Templates::Exists(*name))
                errors.push_back(
                    Engine::Format("NpcManager: the figure type {0} names the missing template {1}", data.id, *name));
    }
    // The negated comparison also reports equal bounds and NaN, which a plain x >= y would miss
    // for NaN.
    if (!(timeBetweenNpcShow.x < timeBetweenNpcShow.y))
        errors.push_back(Engine::Format("NpcManager: the customer hours start at {0} and end at {1}",
                                        timeBetweenNpcShow.x, timeBetweenNpcShow.y));
    return errors;
}

// The window is half open: with the defaults, 28800 is inside and 72000 is outside. It cannot span
// midnight, as a start of 72000 with an end of 28800 matches no time.
bool NpcManager::IsProperTimeForNpc() const {
    const float t = CurrentClockTime();
    return timeBetweenNpcShow.x <= t && t < timeBetweenNpcShow.y;
}

// The end is tested first. With the default hours, a clock at 30000 gives the start message and
// reaching 72000 gives the end message, but a day first seen at 75600 gives only the end message.
void NpcManager::CheckMessages(float) {
    const float t = CurrentClockTime();
    if (!shownNpcEndShowInfo && t >= timeBetweenNpcShow.y) {
        shownNpcEndShowInfo = true;
        ShowQuickInfo(GameText::Localize("UI_NPC_END_INFO"));
        return;
    }
    if (!shownNpcStartShowInfo && timeBetweenNpcShow.x <= t && t < timeBetweenNpcShow.y) {
        shownNpcStartShowInfo = true;
        ShowQuickInfo(GameText::LocalizeParams("UI_NPC_START_INFO", {NpcStartShowText, NpcEndShowText}));
    }
}

// If the clock still reads past the end of the hours after this call, the next clock change shows
// the end message again.
void NpcManager::OnDayChanged() {
    shownNpcStartShowInfo = false;
    shownNpcEndShowInfo = false;
}

// Ids are dealt from the front of nextNpc, which is refilled only once empty. If a refill gives 3,
// 1, 2, the next three calls return them in that order. npcDataIds is filled once, so later
// changes to npcData are not picked up. Without figure types the result is 0.
int NpcManager::GetRandomNpcId() {
    if (npcDataIds.empty())
        for (const NpcData& data : npcData) npcDataIds.push_back(data.id);
    if (nextNpc.empty()) nextNpc = MyExtensions::Randomized(npcDataIds).ToList();
    int result = 0;
    if (!nextNpc.empty()) {
        result = nextNpc.front();
        nextNpc.erase(nextNpc.begin());
    }
    Engine::Debug::Log(Engine::Format("GetRandomNpcId returned: {0}\nnpcDataIds: {1}\nnextNpc: {2}", result,
                                      Joined(npcDataIds), Joined(nextNpc)));
    return result;
}

// The first match wins if an id is repeated. The pointer leads into npcData and is invalid once
// that vector reallocates.
const NpcData* NpcManager::FindNpcData(int id) const {
    for (const NpcData& data : npcData)
        if (data.id == id) return &data;
    return nullptr;
}

// The empty check comes first because size - 1 would otherwise give an upper bound of -1.
const NpcData* NpcManager::GetRandomNpc() const {
    if (npcData.empty()) return nullptr;
    return &npcData[static_cast<std::size_t>(
        MyExtensions::RandomValue(IntRange{0, static_cast<int>(npcData.size()) - 1}))];
}

// Null if the parcel has no order, its NpcId is unknown or the spawn fails.
Npc* NpcManager::SpawnWaitForDeliveryNpc(NpcCityPoint& point, Package& parcel) {
    const NpcData* data = parcel.DeliveryOrder ? FindNpcData(parcel.DeliveryOrder->NpcId) : nullptr;
    auto* customer =
        data ? SpawnCustomer<WaitForDeliveryNpc>(*this, data->GetWaitForDeliveryTemplate(), point) : nullptr;
    if (customer) customer->SetWaitForPackage(&parcel);
    return customer;
}

Npc* NpcManager::SpawnWaitForPickupNpc(NpcCityPoint& point, Package& parcel) {
    const NpcData* data = parcel.DeliveryOrder ? FindNpcData(parcel.DeliveryOrder->NpcId) : nullptr;
    auto* customer = data ? SpawnCustomer<WaitForPickupNpc>(*this, data->GetWaitForPickupTemplate(), point) : nullptr;
    if (customer) customer->SetPackage(&parcel);
    return customer;
}

void NpcManager::ReleaseNpcAfterCompletedOrder(IPackageNpc& customer) {
    // Off the waiting list first: the spot let go of sends a waiting customer away, this one walks.
    packageNpcList.erase(std::remove(packageNpcList.begin(), packageNpcList.end(), &customer), packageNpcList.end());
    if (NpcCityPoint* point = customer.GetPoint())
        if (auto* city = CityManager::Instance()) city->ReleaseOccupiedPoint(*point);
    Npc* figure = customer.GetNpc();
    NpcCityPoint* point = customer.GetPoint();
    if (!figure) return;
    StartRoutine(LeaveAndDestroy(Engine::Ref<Npc>(*figure), point ? Engine::Ref<Engine::Transform>(point->LeavePoint())
                                                                  : Engine::Ref<Engine::Transform>()));
}

// Both Refs are taken by value so that the coroutine owns them across the wait. The figure may be
// destroyed during that second, hence the new null check. Without a leave point it vanishes where
// it stands; otherwise it is destroyed on arrival.
Engine::Routine NpcManager::LeaveAndDestroy(Engine::Ref<Npc> figure, Engine::Ref<Engine::Transform> leavePoint) {
    co_await Engine::Tasks::WaitScaledSeconds(1.0);
    Npc* npc = figure.get();
    if (!npc) co_return;
    Engine::Transform* target = leavePoint.get();
    if (!target) {
        Engine::Object::Destroy(&npc->sceneObject());
        co_return;
    }
    npc->MoveTo(*target, [](Npc* arrived) { Engine::Object::Destroy(&arrived->sceneObject()); });
}

// The entry leaves the list before the figure is destroyed, so the list keeps no dangling pointer.
// A null customer, or one without a figure, changes nothing and returns false.
bool NpcManager::DespawnPackageNpc(IPackageNpc* customer) {
    Npc* figure = customer ? customer->GetNpc() : nullptr;
    if (!figure) return false;
    packageNpcList.erase(std::remove(packageNpcList.begin(), packageNpcList.end(), customer), packageNpcList.end());
    Engine::Object::Destroy(&figure->sceneObject());
    return true;
}

}  // namespace Tollmere
