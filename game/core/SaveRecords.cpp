/*
 * Tells the save store how to read and write the record classes, and builds the two records whose
 * constructors convert their input. RegisterSaveRecords is the entry point: its first call runs
 * RegisterAll, which gives the registry a name for each class and a callback listing its fields.
 * Plain members are bound by member pointer, while vectors and the save time go through getter and
 * setter pairs that convert them. The quoted names are separate from the C++ names, so renaming a
 * member leaves its quoted name alone.
 */
#include "game/core/SaveRecords.h"

#include "platform/runtime/Utf8.h"

#include <array>
#include <charconv>

namespace Tollmere {
namespace {

using Engine::Storage::RecordFields;
using Engine::Storage::RecordRegistry;
using Vector3Text = std::array<float, 3>;

// Vectors are stored as three floats in x, y, z order; FromArray relies on the same order, so the
// two must change together.
Vector3Text ToArray(const Engine::Vector3& v) { return {v.x, v.y, v.z}; }
Engine::Vector3 FromArray(const Vector3Text& a) { return {a[0], a[1], a[2]}; }

// Widens one UTF-16 unit to a code point and encodes it as UTF-8, so the text can be longer than
// one byte: 'A' (0x41) takes one, 0x0416 takes two. A character that needs a surrogate pair can't
// fit in the parameter.
std::string Utf8Of(char16_t c) {
    std::string out;
    // A lone surrogate has no text of its own.
    Engine::Utf8::Append(out, c >= 0xD800 && c <= 0xDFFF ? Engine::Utf8::ReplacementCharacter : char32_t(c));
    return out;
}

void RegisterAll() {
    RecordRegistry::Register<PackagesStackDatabox>("PackagesStackDatabox", [](RecordFields<PackagesStackDatabox>& f) {
        f.Field("PackagesInside", &PackagesStackDatabox::PackagesInside);
    });
    RecordRegistry::Register<PackageDatabox>("PackageDatabox", [](RecordFields<PackageDatabox>& f) {
        f.Property(
             "WorldPosition", [](const PackageDatabox& r) { return ToArray(r.WorldPosition); },
             [](PackageDatabox& r, Vector3Text v) { r.WorldPosition = FromArray(v); })
            .Property(
                "WorldRotation", [](const PackageDatabox& r) { return ToArray(r.WorldRotation); },
                [](PackageDatabox& r, Vector3Text v) { r.WorldRotation = FromArray(v); })
            .Field("Letter", &PackageDatabox::Letter)
            .Field("Number", &PackageDatabox::Number)
            .Field("Size", &PackageDatabox::Size)
            .Field("Type", &PackageDatabox::Type)
            .Field("CityPointId", &PackageDatabox::CityPointId)
            .Field("BaseReward", &PackageDatabox::BaseReward)
            .Field("ExtraReward", &PackageDatabox::ExtraReward)
            .Field("ExpireDay", &PackageDatabox::ExpireDay)
            .Field("NpcId", &PackageDatabox::NpcId)
            .Field("State", &PackageDatabox::State)
            .Field("Scanned", &PackageDatabox::Scanned)
            .Field("DeliveryContractId", &PackageDatabox::DeliveryContractId);
    });
    RecordRegistry::Register<RackDatabox>(
        "RackDatabox", [](RecordFields<RackDatabox>& f) { f.Field("PackagesStack", &RackDatabox::PackagesStack); });
    RecordRegistry::Register<ForkliftDatabox>("ForkliftDatabox", [](RecordFields<ForkliftDatabox>& f) {
        f.Field("PackagesStack", &ForkliftDatabox::PackagesStack);
    });
    RecordRegistry::Register<DeliveryCarDatabox>("DeliveryCarDatabox", [](RecordFields<DeliveryCarDatabox>& f) {
        f.Field("PackagesInside", &DeliveryCarDatabox::PackagesInside)
            .Field("FuelTankAmount", &DeliveryCarDatabox::FuelTankAmount)
            .Field("Damage", &DeliveryCarDatabox::Damage);
    });
    RecordRegistry::Register<DeliveryTruckDatabox>("DeliveryTruckDatabox", [](RecordFields<DeliveryTruckDatabox>& f) {
        f.Field("PackagesStacks", &DeliveryTruckDatabox::PackagesStacks)
            .Field("PackagesInside", &DeliveryTruckDatabox::PackagesInside)
            .Field("Shipped", &DeliveryTruckDatabox::Shipped)
            .Field("ComeToday", &DeliveryTruckDatabox::ComeToday)
            .Field("Summoned", &DeliveryTruckDatabox::Summoned);
    });
    RecordRegistry::Register<ContractDatabox>("ContractDatabox", [](RecordFields<ContractDatabox>& f) {
        f.Field("Id", &ContractDatabox::Id).Field("Level", &ContractDatabox::Level);
    });
    RecordRegistry::Register<AchievementsDatabox>("AchievementsDatabox", [](RecordFields<AchievementsDatabox>& f) {
        f.Field("CompletedAchievements", &AchievementsDatabox::CompletedAchievements);
    });
    RecordRegistry::Register<AdsLimitsDatabox>("AdsLimitsDatabox", [](RecordFields<AdsLimitsDatabox>& f) {
        f.Field("LastRefreshDateUTC", &AdsLimitsDatabox::LastRefreshDateUTC)
            .Field("TodaysFuelDiscounts", &AdsLimitsDatabox::TodaysFuelDiscounts)
            .Field("TodaysShipmentRewardDoublers", &AdsLimitsDatabox::TodaysShipmentRewardDoublers);
    });
    RecordRegistry::Register<RateUsDatabox>("RateUsDatabox", [](RecordFields<RateUsDatabox>& f) {
        f.Field("WasRated", &RateUsDatabox::WasRated)
            .Field("WasFeedbackSent", &RateUsDatabox::WasFeedbackSent)
            .Field("LastTimeAppearance", &RateUsDatabox::LastTimeAppearance)
            .Field("ShownPopupCounter", &RateUsDatabox::ShownPopupCounter)
            .Field("LastAppearanceDeliveriesCount", &RateUsDatabox::LastAppearanceDeliveriesCount);
    });
    RecordRegistry::Register<SaveInfoDatabox>("SaveInfoDatabox", [](RecordFields<SaveInfoDatabox>& f) {
        // The 64-bit form of the time, as decimal text (the store has no 64-bit integers).
        f.Property(
             "SaveTime", [](const SaveInfoDatabox& r) { return std::to_string(r.SaveTime.ToBinary()); },
             [](SaveInfoDatabox& r, std::string text) {
                 std::int64_t data = 0;
                 auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), data);
                 // Set before anything can fail, so text that is empty, malformed or out of range
                 // leaves the record with MinValue and not with its previous time.
                 r.SaveTime = Engine::DateTime::MinValue();
                 // Requiring the parse to reach the end rejects trailing characters: "120x" parses
                 // as 120 but stops at the x, so the time stays MinValue.
                 if (error == std::errc() && end == text.data() + text.size()) {
                     try {
                         // If the number is refused as a time, the exception ends here and doesn't
                         // reach the code loading the record; the assignment is skipped, which
                         // keeps MinValue.
                         r.SaveTime = Engine::DateTime::FromBinary(data);
                     } catch (const std::exception&) {}
                 }
             })
            .Field("UserId", &SaveInfoDatabox::UserId);
    });
}

}  // namespace

// The parameters run type then size, while the members are declared Size then Type. Both are
// 32-bit integers, so swapped arguments compile silently; the initializers pair them by name.
PackageDatabox::PackageDatabox(Engine::Vector3 worldPosition, Engine::Vector3 worldRotation, char16_t letter,
                               std::int32_t number, std::int32_t type, std::int32_t size, std::int32_t cityPointId,
                               float baseReward, float extraReward, std::int32_t expireDay, std::int32_t npcId,
                               std::int32_t state, bool scanned, std::string deliveryContractId)
    : WorldPosition(worldPosition),
      WorldRotation(worldRotation),
      Letter(Utf8Of(letter)),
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

// The packagesInside list is taken by value and moved in, while the slot lists are copied, so the
// caller's stacks stay unchanged.
DeliveryTruckDatabox::DeliveryTruckDatabox(const std::vector<IdList>& stacksIdsOnSlots, IdList packagesInside,
                                           bool shipped, bool comeToday, bool summoned)
    : PackagesInside(std::move(packagesInside)), Shipped(shipped), ComeToday(comeToday), Summoned(summoned) {
    PackagesStacks.reserve(stacksIdsOnSlots.size());
    // An empty slot list still gets its own record, so entry i here matches entry i of the
    // argument: three lists with the second one empty give three records.
    for (const auto& ids : stacksIdsOnSlots) PackagesStacks.push_back(std::make_shared<PackagesStackDatabox>(ids));
}

void RegisterSaveRecords() {
    // A function-local static is initialised once, even when threads race to the first call, and
    // later calls skip RegisterAll. The comma expression gives the void call a value to store. If
    // RegisterAll throws, the static stays uninitialised and the next call runs it again.
    static const bool registered = (RegisterAll(), true);
    (void)registered;
}

}  // namespace Tollmere
