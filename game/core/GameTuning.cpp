#include "game/core/GameTuning.h"

#include "game/core/DevicePerformanceBenchmark.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace Tollmere {

namespace {
using Json = nlohmann::json;

// Collects the problems of one file; any error means nothing of it is applied.
class Checker {
public:
    explicit Checker(std::string_view source) : source_(source) {}

    bool ok() const { return ok_; }
    void Error(const std::string& what) {
        ok_ = false;
        Engine::Debug::LogError(source_ + ": " + what);
    }

    // Names a key nobody reads, which is most often a typing error.
    void KnownKeys(const Json& object, std::string_view where, std::initializer_list<std::string_view> keys) {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (std::string_view k : keys) known = known || key == k;
            if (!known) Engine::Debug::LogWarning(source_ + ": unknown field \"" + key + "\" in " + std::string(where));
        }
    }

    void Int(const Json& object, const char* key, int& out) {
        auto found = object.find(key);
        if (found == object.end()) return;
        if (!found->is_number_integer() || found->get<std::int64_t>() < std::numeric_limits<int>::min() ||
            found->get<std::int64_t>() > std::numeric_limits<int>::max()) {
            Error(std::string("\"") + key + "\" must be a whole number");
            return;
        }
        out = found->get<int>();
    }
    void Float(const Json& object, const char* key, float& out) {
        auto found = object.find(key);
        if (found == object.end()) return;
        if (!found->is_number() || !std::isfinite(found->get<double>())) {
            Error(std::string("\"") + key + "\" must be a number");
            return;
        }
        out = found->get<float>();
    }
    void Bool(const Json& object, const char* key, bool& out) {
        auto found = object.find(key);
        if (found == object.end()) return;
        if (!found->is_boolean()) {
            Error(std::string("\"") + key + "\" must be true or false");
            return;
        }
        out = found->get<bool>();
    }
    void String(const Json& object, const char* key, std::string& out) {
        auto found = object.find(key);
        if (found == object.end()) return;
        if (!found->is_string()) {
            Error(std::string("\"") + key + "\" must be a text");
            return;
        }
        out = found->get<std::string>();
    }
    void AtLeast(const char* key, double value, double min) {
        if (value < min) Error(Engine::Format("\"{0}\" is {1}, it must be at least {2}", key, value, min));
    }

private:
    std::string source_;
    bool ok_ = true;
};

// The file's top object, or none (with the error line) when it cannot be read.
std::optional<Json> ReadObject(std::string_view text, Checker& check) {
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        check.Error("not valid JSON");
        return std::nullopt;
    }
    if (!root.is_object()) {
        check.Error("the top level must be an object");
        return std::nullopt;
    }
    return root;
}

const Json* Section(const Json& root, const char* key, Checker& check) {
    auto found = root.find(key);
    if (found == root.end()) return nullptr;
    if (!found->is_object()) {
        check.Error(std::string("\"") + key + "\" must be an object");
        return nullptr;
    }
    return &*found;
}

template <class Parse>
auto LoadResource(std::string_view resource, Parse parse) -> decltype(parse(std::string_view(), std::string_view())) {
    std::optional<std::string> text = Engine::Storage::Resources::LoadText(resource);
    if (!text) {
        Engine::Debug::LogError(std::string(resource) + ": tuning asset not found");
        return std::nullopt;
    }
    return parse(*text, resource);
}

bool ParseTimeOfDayType(const std::string& name, TimeOfDayType& out) {
    for (TimeOfDayType type : {TimeOfDayType::Morning, TimeOfDayType::Noon, TimeOfDayType::Afternoon, TimeOfDayType::Night})
        if (ToString(type) == name) {
            out = type;
            return true;
        }
    return false;
}

bool ParseCurrencyFormat(const std::string& name, CurrencyFormat& out) {
    if (name == "Float") {
        out = CurrencyFormat::Float;
        return true;
    }
    if (name == "Int") {
        out = CurrencyFormat::Int;
        return true;
    }
    return false;
}
}  // namespace

std::optional<GameTuning::Clock> GameTuning::ParseClock(std::string_view text, std::string_view source) {
    Checker check(source);
    auto root = ReadObject(text, check);
    if (!root) return std::nullopt;
    check.KnownKeys(*root, "the clock", {"dayStartTime", "dayEndTime", "timeMultiplier", "timeOfDayDatas"});
    Clock clock;
    check.Int(*root, "dayStartTime", clock.dayStartTime);
    check.Int(*root, "dayEndTime", clock.dayEndTime);
    check.Float(*root, "timeMultiplier", clock.timeMultiplier);
    if (clock.dayStartTime < 0 || clock.dayEndTime > GameTimeManager::DAY_CYCLE_IN_SECONDS ||
        clock.dayEndTime <= clock.dayStartTime)
        check.Error(Engine::Format("the day must run inside 0..86400 with its end after its start (start {0}, end {1})",
                                   clock.dayStartTime, clock.dayEndTime));
    if (!(clock.timeMultiplier > 0)) check.Error(Engine::Format("\"timeMultiplier\" is {0}, it must be above 0", clock.timeMultiplier));
    if (auto found = root->find("timeOfDayDatas"); found != root->end()) {
        if (!found->is_array()) {
            check.Error("\"timeOfDayDatas\" must be a list");
        } else {
            for (const Json& item : *found) {
                if (!item.is_object()) {
                    check.Error("every entry of \"timeOfDayDatas\" must be an object");
                    continue;
                }
                check.KnownKeys(item, "a time of day", {"type", "normalizedStartTime"});
                TimeOfDayData data;
                std::string type;
                check.String(item, "type", type);
                if (!ParseTimeOfDayType(type, data.TimeOfDayType))
                    check.Error("unknown time of day \"" + type + "\" (Morning, Noon, Afternoon or Night)");
                check.Float(item, "normalizedStartTime", data.NormalizedStartTime);
                if (data.NormalizedStartTime < 0 || data.NormalizedStartTime > 1)
                    check.Error(Engine::Format("\"normalizedStartTime\" {0} lies outside 0..1", data.NormalizedStartTime));
                clock.timeOfDayDatas.push_back(data);
            }
        }
    }
    if (!check.ok()) return std::nullopt;
    return clock;
}

std::optional<GameTuning::LevelTable> GameTuning::ParseLevelTable(std::string_view text, std::string_view source) {
    Checker check(source);
    auto root = ReadObject(text, check);
    if (!root) return std::nullopt;
    check.KnownKeys(*root, "the level table", {"baseXP", "xpIncrement"});
    LevelTable table;
    check.Int(*root, "baseXP", table.baseXP);
    check.Int(*root, "xpIncrement", table.xpIncrement);
    // Every level must ask for some experience, or levelling up would never end.
    check.AtLeast("baseXP", table.baseXP, 1);
    check.AtLeast("xpIncrement", table.xpIncrement, 0);
    if (!check.ok()) return std::nullopt;
    return table;
}

std::optional<GameTuning::Gameplay> GameTuning::ParseGameplay(std::string_view text, std::string_view source) {
    Checker check(source);
    auto root = ReadObject(text, check);
    if (!root) return std::nullopt;
    check.KnownKeys(*root, "the gameplay setting", {"Exp", "Money", "Premium"});
    Gameplay values;
    if (const Json* exp = Section(*root, "Exp", check)) {
        check.KnownKeys(*exp, "Exp", {"ExpForDeliveryToCity", "ExpForPickupPackageFromCity", "ExpForScanPackage",
                                      "ExpForShipmentTruckEmpty", "ExpForShipmentTruck"});
        auto& e = values.Exp;
        check.Int(*exp, "ExpForDeliveryToCity", e.ExpForDeliveryToCity);
        check.Int(*exp, "ExpForPickupPackageFromCity", e.ExpForPickupPackageFromCity);
        check.Int(*exp, "ExpForScanPackage", e.ExpForScanPackage);
        check.Int(*exp, "ExpForShipmentTruckEmpty", e.ExpForShipmentTruckEmpty);
        check.Int(*exp, "ExpForShipmentTruck", e.ExpForShipmentTruck);
        for (auto [key, value] : {std::pair{"ExpForDeliveryToCity", e.ExpForDeliveryToCity},
                                  {"ExpForPickupPackageFromCity", e.ExpForPickupPackageFromCity},
                                  {"ExpForScanPackage", e.ExpForScanPackage},
                                  {"ExpForShipmentTruckEmpty", e.ExpForShipmentTruckEmpty},
                                  {"ExpForShipmentTruck", e.ExpForShipmentTruck}})
            check.AtLeast(key, value, 0);
    }
    if (const Json* money = Section(*root, "Money", check)) {
        check.KnownKeys(*money, "Money", {"MoneyMaxRepairVehicle"});
        check.Float(*money, "MoneyMaxRepairVehicle", values.Money.MoneyMaxRepairVehicle);
        check.AtLeast("MoneyMaxRepairVehicle", values.Money.MoneyMaxRepairVehicle, 0);
    }
    if (const Json* premium = Section(*root, "Premium", check)) {
        auto& p = values.Premium;
        check.KnownKeys(*premium, "Premium",
                        {"PremiumCostForDeliveryTruckUnloadAutomatically", "PremiumCostForDeliveryCarResetPosition",
                         "PremiumCostForBuyFuelEmergency", "PremiumCostForAutoGPS",
                         "PremiumCostForBuyAutoVehicleRepairEmergency", "PremiumCostForSummonDeliveryTruck"});
        check.Int(*premium, "PremiumCostForDeliveryTruckUnloadAutomatically", p.PremiumCostForDeliveryTruckUnloadAutomatically);
        check.Int(*premium, "PremiumCostForDeliveryCarResetPosition", p.PremiumCostForDeliveryCarResetPosition);
        check.Int(*premium, "PremiumCostForBuyFuelEmergency", p.PremiumCostForBuyFuelEmergency);
        check.Int(*premium, "PremiumCostForAutoGPS", p.PremiumCostForAutoGPS);
        check.Int(*premium, "PremiumCostForBuyAutoVehicleRepairEmergency", p.PremiumCostForBuyAutoVehicleRepairEmergency);
        check.Int(*premium, "PremiumCostForSummonDeliveryTruck", p.PremiumCostForSummonDeliveryTruck);
        for (auto [key, value] :
             {std::pair{"PremiumCostForDeliveryTruckUnloadAutomatically", p.PremiumCostForDeliveryTruckUnloadAutomatically},
              {"PremiumCostForDeliveryCarResetPosition", p.PremiumCostForDeliveryCarResetPosition},
              {"PremiumCostForBuyFuelEmergency", p.PremiumCostForBuyFuelEmergency},
              {"PremiumCostForAutoGPS", p.PremiumCostForAutoGPS},
              {"PremiumCostForBuyAutoVehicleRepairEmergency", p.PremiumCostForBuyAutoVehicleRepairEmergency},
              {"PremiumCostForSummonDeliveryTruck", p.PremiumCostForSummonDeliveryTruck}})
            check.AtLeast(key, value, 0);
    }
    if (!check.ok()) return std::nullopt;
    return values;
}

std::optional<GameTuning::Benchmark> GameTuning::ParseBenchmark(std::string_view text, std::string_view source) {
    Checker check(source);
    auto root = ReadObject(text, check);
    if (!root) return std::nullopt;
    check.KnownKeys(*root, "the benchmark", {"isEnabled", "startInAwake", "startDelay", "benchmarkDurationInSeconds"});
    Benchmark benchmark;
    check.Bool(*root, "isEnabled", benchmark.isEnabled);
    check.Bool(*root, "startInAwake", benchmark.startInAwake);
    check.Float(*root, "startDelay", benchmark.startDelay);
    check.Int(*root, "benchmarkDurationInSeconds", benchmark.benchmarkDurationInSeconds);
    check.AtLeast("startDelay", benchmark.startDelay, 0);
    check.AtLeast("benchmarkDurationInSeconds", benchmark.benchmarkDurationInSeconds, 1);
    if (!check.ok()) return std::nullopt;
    return benchmark;
}

std::optional<GameTuning::Currencies> GameTuning::ParseCurrencies(std::string_view text, std::string_view source) {
    Checker check(source);
    auto root = ReadObject(text, check);
    if (!root) return std::nullopt;
    check.KnownKeys(*root, "the currencies", {"money", "premium"});
    auto readCurrency = [&check, &root](const char* key) -> std::shared_ptr<MyGameCurrencyType> {
        const Json* section = Section(*root, key, check);
        if (!section) {
            check.Error(std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        check.KnownKeys(*section, key, {"displayName", "sprite", "currencyFormat", "textIconTag"});
        auto currency = std::make_shared<MyGameCurrencyType>();
        check.String(*section, "displayName", currency->displayName);
        check.String(*section, "sprite", currency->sprite);
        check.String(*section, "textIconTag", currency->textIconTag);
        std::string format = "Float";
        check.String(*section, "currencyFormat", format);
        if (!ParseCurrencyFormat(format, currency->currencyFormat))
            check.Error(std::string("unknown currency format \"") + format + "\" (Float or Int)");
        return currency;
    };
    Currencies currencies;
    currencies.money = readCurrency("money");
    currencies.premium = readCurrency("premium");
    if (!check.ok()) return std::nullopt;
    return currencies;
}

std::optional<GameTuning::Clock> GameTuning::LoadClock(std::string_view resource) { return LoadResource(resource, ParseClock); }
std::optional<GameTuning::LevelTable> GameTuning::LoadLevelTable(std::string_view resource) {
    return LoadResource(resource, ParseLevelTable);
}
std::optional<GameTuning::Gameplay> GameTuning::LoadGameplay(std::string_view resource) { return LoadResource(resource, ParseGameplay); }
std::optional<GameTuning::Benchmark> GameTuning::LoadBenchmark(std::string_view resource) {
    return LoadResource(resource, ParseBenchmark);
}
std::optional<GameTuning::Currencies> GameTuning::LoadCurrencies(std::string_view resource) {
    return LoadResource(resource, ParseCurrencies);
}

void GameTuning::ApplyToScene() {
    if (GameTimeManager* clock = GameTimeManager::Instance())
        if (auto tuning = LoadClock()) tuning->ApplyTo(*clock);
    if (LevelManager* levels = LevelManager::Instance())
        if (auto table = LoadLevelTable()) table->ApplyTo(*levels);
    if (GameplaySetting* setting = GameplaySetting::Instance())
        if (auto values = LoadGameplay()) values->ApplyTo(*setting);
    if (auto benchmarks = Engine::Object::FindObjectsOfType<DevicePerformanceBenchmark>(true); !benchmarks.empty())
        if (auto values = LoadBenchmark())
            for (DevicePerformanceBenchmark* benchmark : benchmarks) values->ApplyTo(*benchmark);
    if (GameCurrencies* currencies = GameCurrencies::Instance(); currencies && (!currencies->moneyCurrency || !currencies->premiumCurrency))
        if (auto assets = LoadCurrencies()) {
            if (!currencies->moneyCurrency) currencies->moneyCurrency = assets->money;
            if (!currencies->premiumCurrency) currencies->premiumCurrency = assets->premium;
        }
}

void GameTuning::Clock::ApplyTo(GameTimeManager& clock) const {
    clock._dayStartTime = dayStartTime;
    clock._dayEndTime = dayEndTime;
    clock._timeMultiplier = timeMultiplier;
    clock.timeOfDayDatas = timeOfDayDatas;
}

void GameTuning::LevelTable::ApplyTo(LevelManager& levels) const {
    levels.baseXP = baseXP;
    levels.xpIncrement = xpIncrement;
}

void GameTuning::Gameplay::ApplyTo(GameplaySetting& setting) const {
    setting.Exp = Exp;
    setting.Money = Money;
    setting.Premium = Premium;
}

void GameTuning::Benchmark::ApplyTo(DevicePerformanceBenchmark& benchmark) const {
    benchmark._isEnabled = isEnabled;
    benchmark._startInAwake = startInAwake;
    benchmark._startDelay = startDelay;
    benchmark._benchmarkDurationInSeconds = benchmarkDurationInSeconds;
}

}  // namespace Tollmere
