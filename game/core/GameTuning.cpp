/*
 * Loads tuning values from text assets and copies them into the scene's objects. ApplyToScene
 * drives it: for a target that exists, a Load function fetches the text, the matching Parse
 * function reads and checks it, and the result is written into the target's fields. A failed load
 * or check yields nullopt and leaves that target as it was, without holding up the others.
 * Currencies differ from the rest: they are kept after the first successful load and fill only
 * empty slots.
 */
#include "game/core/GameTuning.h"

#include "game/core/CoreManagersSceneTypes.h"
#include "game/core/DevicePerformanceBenchmark.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "platform/scene/DataAsset.h"
#include "platform/storage/Resources.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace Tollmere {

namespace {

// The files' own rows where their keys differ from the scene structs', and the currencies, whose
// sections must be given.
struct TimeOfDayRow {
    // Optional, so that a row without a type can be told from one that says Morning, the scene
    // struct's default.
    std::optional<TimeOfDayType> type;
    float normalizedStartTime = 0;
};
// Takes its defaults from Clock itself, so the two structs cannot drift apart. ParseClock copies
// the values over once they are checked.
struct ClockFile {
    int dayStartTime = GameTuning::Clock{}.dayStartTime;
    int dayEndTime = GameTuning::Clock{}.dayEndTime;
    float timeMultiplier = GameTuning::Clock{}.timeMultiplier;
    std::vector<TimeOfDayRow> timeOfDayDatas;
};
// Plain values of one currency as the file gives them; MakeCurrency turns them into the shared
// object the game holds.
struct CurrencyFile {
    std::string displayName;
    std::string sprite;
    CurrencyFormat currencyFormat = CurrencyFormat::Float;
    std::string textIconTag;
};
// Both are optional so that ParseCurrencies can tell a section left out from one with default
// values.
struct CurrenciesFile {
    std::optional<CurrencyFile> money;
    std::optional<CurrencyFile> premium;
};

// Ties the keys used in the files to the struct fields. The strings are part of the file format:
// renaming one here means renaming it in the assets as well. Calls after the first return at once.
void RegisterTuningTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    using Engine::ComponentRegistry;
    RegisterCoreDataTypes();
    ComponentRegistry::RegisterEnum<CurrencyFormat>("CurrencyFormat",
                                                    {{"Float", CurrencyFormat::Float}, {"Int", CurrencyFormat::Int}});
    ComponentRegistry::RegisterStruct<TimeOfDayRow>("TimeOfDay", [](auto& f) {
        f.Field("type", &TimeOfDayRow::type).Field("normalizedStartTime", &TimeOfDayRow::normalizedStartTime);
    });
    ComponentRegistry::RegisterStruct<ClockFile>("GameClock", [](auto& f) {
        f.Field("dayStartTime", &ClockFile::dayStartTime)
            .Field("dayEndTime", &ClockFile::dayEndTime)
            .Field("timeMultiplier", &ClockFile::timeMultiplier)
            .Field("timeOfDayDatas", &ClockFile::timeOfDayDatas);
    });
    ComponentRegistry::RegisterStruct<GameTuning::LevelTable>("LevelTable", [](auto& f) {
        f.Field("baseXP", &GameTuning::LevelTable::baseXP).Field("xpIncrement", &GameTuning::LevelTable::xpIncrement);
    });
    ComponentRegistry::RegisterStruct<GameTuning::Gameplay>("GameplayTuning", [](auto& f) {
        using G = GameTuning::Gameplay;
        f.Field("Exp", &G::Exp).Field("Money", &G::Money).Field("Premium", &G::Premium);
    });
    ComponentRegistry::RegisterStruct<GameTuning::Benchmark>("Benchmark", [](auto& f) {
        using B = GameTuning::Benchmark;
        f.Field("isEnabled", &B::isEnabled)
            .Field("startInAwake", &B::startInAwake)
            .Field("startDelay", &B::startDelay)
            .Field("benchmarkDurationInSeconds", &B::benchmarkDurationInSeconds);
    });
    ComponentRegistry::RegisterStruct<CurrencyFile>("Currency", [](auto& f) {
        f.Field("displayName", &CurrencyFile::displayName)
            .Field("sprite", &CurrencyFile::sprite)
            .Field("currencyFormat", &CurrencyFile::currencyFormat)
            .Field("textIconTag", &CurrencyFile::textIconTag);
    });
    ComponentRegistry::RegisterStruct<CurrenciesFile>("Currencies", [](auto& f) {
        f.Field("money", &CurrenciesFile::money).Field("premium", &CurrenciesFile::premium);
    });
}

// A stray key is most often a leftover of an older table: worth a warning, not a refusal.
template <class S>
std::optional<S> Read(std::string_view text, std::string_view source) {
    // Done here rather than in ApplyToScene, so that a Parse function also works when called on
    // its own.
    RegisterTuningTypes();
    return Engine::DataAsset::Read<S>(text, source, {.unknownFieldsAsWarnings = true});
}

// The range checks after a read; any failure means nothing of the file is applied.
class Checker {
public:
    explicit Checker(std::string_view source) : source_(source) {}

    bool ok() const { return ok_; }
    // Logs and carries on, so one pass over a file can report several errors. The failure sticks:
    // nothing sets ok_ back to true.
    void Error(const std::string& what) {
        ok_ = false;
        Engine::Debug::LogError(source_ + ": " + what);
    }
    // The bound itself passes: with a min of 1, a value of 1 is accepted and 0 is an error.
    void AtLeast(const char* key, double value, double min) {
        if (value < min) Error(Engine::Format("\"{0}\" is {1}, it must be at least {2}", key, value, min));
    }

private:
    std::string source_;
    bool ok_ = true;
};

// The return type is whatever the parser returns, which must be an optional, as a missing asset
// gives nullopt. The resource name is also passed on as the source, so the parser's messages name
// the asset.
template <class Parse>
auto LoadResource(std::string_view resource, Parse parse) -> decltype(parse(std::string_view(), std::string_view())) {
    std::optional<std::string> text = Engine::Storage::Resources::LoadText(resource);
    if (!text) {
        Engine::Debug::LogError(std::string(resource) + ": tuning asset not found");
        return std::nullopt;
    }
    return parse(*text, resource);
}

// Makes a new object on each call. Since currencies are told apart by object, LoadCurrencies keeps
// the results instead of calling this again for the same asset.
std::shared_ptr<MyGameCurrencyType> MakeCurrency(const CurrencyFile& file) {
    auto currency = std::make_shared<MyGameCurrencyType>();
    currency->displayName = file.displayName;
    currency->sprite = file.sprite;
    currency->currencyFormat = file.currencyFormat;
    currency->textIconTag = file.textIconTag;
    return currency;
}
}  // namespace

std::optional<GameTuning::Clock> GameTuning::ParseClock(std::string_view text, std::string_view source) {
    auto file = Read<ClockFile>(text, source);
    if (!file) return std::nullopt;
    Checker check(source);
    // An end of exactly 86400 is allowed. An end equal to the start is not, because
    // GameTimeManager::GetTimeFactor divides by their difference.
    if (file->dayStartTime < 0 || file->dayEndTime > GameTimeManager::DAY_CYCLE_IN_SECONDS ||
        file->dayEndTime <= file->dayStartTime)
        check.Error(Engine::Format("the day must run inside 0..86400 with its end after its start (start {0}, end {1})",
                                   file->dayStartTime, file->dayEndTime));
    // Written as a negation so that NaN fails along with zero and negative values.
    if (!(file->timeMultiplier > 0))
        check.Error(Engine::Format("\"timeMultiplier\" is {0}, it must be above 0", file->timeMultiplier));
    Clock clock;
    clock.dayStartTime = file->dayStartTime;
    clock.dayEndTime = file->dayEndTime;
    clock.timeMultiplier = file->timeMultiplier;
    for (const TimeOfDayRow& row : file->timeOfDayDatas) {
        if (!row.type)
            check.Error("every entry of \"timeOfDayDatas\" needs its \"type\" (Morning, Noon, Afternoon or Night)");
        // The value is a fraction of the day span, so 0 is the day start and 1 the day end.
        if (row.normalizedStartTime < 0 || row.normalizedStartTime > 1)
            check.Error(Engine::Format("\"normalizedStartTime\" {0} lies outside 0..1", row.normalizedStartTime));
        // Faulty rows are added too, with Morning for a missing type. That fallback never leaves
        // the function, since the error logged for the row makes the check below return nullopt.
        clock.timeOfDayDatas.push_back({row.type.value_or(TimeOfDayType::Morning), row.normalizedStartTime});
    }
    if (!check.ok()) return std::nullopt;
    return clock;
}

std::optional<GameTuning::LevelTable> GameTuning::ParseLevelTable(std::string_view text, std::string_view source) {
    auto table = Read<LevelTable>(text, source);
    if (!table) return std::nullopt;
    Checker check(source);
    // Every level must ask for some experience, or levelling up would never end.
    check.AtLeast("baseXP", table->baseXP, 1);
    check.AtLeast("xpIncrement", table->xpIncrement, 0);
    if (!check.ok()) return std::nullopt;
    return table;
}

std::optional<GameTuning::Gameplay> GameTuning::ParseGameplay(std::string_view text, std::string_view source) {
    auto values = Read<Gameplay>(text, source);
    if (!values) return std::nullopt;
    Checker check(source);
    const auto& e = values->Exp;
    // The first pair fixes the element type for the braced ones after it. The keys are spelled out
    // so that an error can name the field; a field added to Exp needs its own entry here to be
    // checked.
    for (auto [key, value] : {std::pair{"ExpForDeliveryToCity", e.ExpForDeliveryToCity},
                              {"ExpForPickupPackageFromCity", e.ExpForPickupPackageFromCity},
                              {"ExpForScanPackage", e.ExpForScanPackage},
                              {"ExpForShipmentTruckEmpty", e.ExpForShipmentTruckEmpty},
                              {"ExpForShipmentTruck", e.ExpForShipmentTruck}})
        check.AtLeast(key, value, 0);
    check.AtLeast("MoneyMaxRepairVehicle", values->Money.MoneyMaxRepairVehicle, 0);
    const auto& p = values->Premium;
    // Costs of 0 pass, negative ones do not. As above, a new cost is checked only once it is
    // listed.
    for (auto [key, value] :
         {std::pair{"PremiumCostForDeliveryTruckUnloadAutomatically", p.PremiumCostForDeliveryTruckUnloadAutomatically},
          {"PremiumCostForDeliveryCarResetPosition", p.PremiumCostForDeliveryCarResetPosition},
          {"PremiumCostForBuyFuelEmergency", p.PremiumCostForBuyFuelEmergency},
          {"PremiumCostForAutoGPS", p.PremiumCostForAutoGPS},
          {"PremiumCostForBuyAutoVehicleRepairEmergency", p.PremiumCostForBuyAutoVehicleRepairEmergency},
          {"PremiumCostForSummonDeliveryTruck", p.PremiumCostForSummonDeliveryTruck}})
        check.AtLeast(key, value, 0);
    if (!check.ok()) return std::nullopt;
    return values;
}

std::optional<GameTuning::Benchmark> GameTuning::ParseBenchmark(std::string_view text, std::string_view source) {
    auto benchmark = Read<Benchmark>(text, source);
    if (!benchmark) return std::nullopt;
    Checker check(source);
    check.AtLeast("startDelay", benchmark->startDelay, 0);
    // The run must last at least 1 second, while the delay before it may be 0.
    check.AtLeast("benchmarkDurationInSeconds", benchmark->benchmarkDurationInSeconds, 1);
    if (!check.ok()) return std::nullopt;
    return benchmark;
}

std::optional<GameTuning::Currencies> GameTuning::ParseCurrencies(std::string_view text, std::string_view source) {
    auto file = Read<CurrenciesFile>(text, source);
    if (!file) return std::nullopt;
    Checker check(source);
    // Both sections are tested before returning, so a file without either gets two messages. Past
    // the return both optionals hold a value and can be dereferenced.
    if (!file->money) check.Error("\"money\" is missing");
    if (!file->premium) check.Error("\"premium\" is missing");
    if (!check.ok()) return std::nullopt;
    return Currencies{MakeCurrency(*file->money), MakeCurrency(*file->premium)};
}

std::optional<GameTuning::Clock> GameTuning::LoadClock(std::string_view resource) {
    // Asset text goes through the same parser, and so the same checks, as text passed to
    // ParseClock directly.
    return LoadResource(resource, ParseClock);
}
std::optional<GameTuning::LevelTable> GameTuning::LoadLevelTable(std::string_view resource) {
    return LoadResource(resource, ParseLevelTable);
}
std::optional<GameTuning::Gameplay> GameTuning::LoadGameplay(std::string_view resource) {
    return LoadResource(resource, ParseGameplay);
}
std::optional<GameTuning::Benchmark> GameTuning::LoadBenchmark(std::string_view resource) {
    return LoadResource(resource, ParseBenchmark);
}
std::optional<GameTuning::Currencies> GameTuning::LoadCurrencies(std::string_view resource) {
    // The currency registry is keyed by the asset objects and lives for the whole run: a second scene
    // start must find the same two assets, or it would register a second money and premium.
    static std::map<std::string, Currencies, std::less<>> loaded;
    // The transparent comparator lets the string view be looked up without building a string. The
    // copy returned shares its two currency objects with the cached entry.
    if (auto found = loaded.find(resource); found != loaded.end()) return found->second;
    auto currencies = LoadResource(resource, ParseCurrencies);
    // A failure is not remembered, so the next call tries the asset again.
    if (currencies) loaded.emplace(std::string(resource), *currencies);
    return currencies;
}

// Has to run before GameTimeManager::Initialize for the clock values to count there: Initialize
// compares the stored time with the day end to choose day or night. An asset is loaded only when
// its target is present, so a scene without a LevelManager never reads the level table.
void GameTuning::ApplyToScene() {
    if (GameTimeManager* clock = GameTimeManager::Instance())
        if (auto tuning = LoadClock()) tuning->ApplyTo(*clock);
    if (LevelManager* levels = LevelManager::Instance())
        if (auto table = LoadLevelTable()) table->ApplyTo(*levels);
    if (GameplaySetting* setting = GameplaySetting::Instance())
        if (auto values = LoadGameplay()) values->ApplyTo(*setting);
    // The asset is read once, and the same values go to every benchmark found.
    if (auto benchmarks = Engine::Object::FindAllComponents<DevicePerformanceBenchmark>(true); !benchmarks.empty())
        if (auto values = LoadBenchmark())
            for (DevicePerformanceBenchmark* benchmark : benchmarks) values->ApplyTo(*benchmark);
    if (GameCurrencies* currencies = GameCurrencies::Instance();
        currencies && (!currencies->moneyCurrency || !currencies->premiumCurrency))
        if (auto assets = LoadCurrencies()) {
            // A currency already set is kept. If the scene has its own money but no premium, the
            // asset is loaded and only premium is taken from it.
            if (!currencies->moneyCurrency) currencies->moneyCurrency = assets->money;
            if (!currencies->premiumCurrency) currencies->premiumCurrency = assets->premium;
        }
}

void GameTuning::Clock::ApplyTo(GameTimeManager& clock) const {
    clock._dayStartTime = dayStartTime;
    clock._dayEndTime = dayEndTime;
    clock._timeMultiplier = timeMultiplier;
    // Replaces the whole list instead of adding to it, so applying the tuning twice leaves no
    // duplicate entries. The current time and day state are not touched.
    clock.timeOfDayDatas = timeOfDayDatas;
}

void GameTuning::LevelTable::ApplyTo(LevelManager& levels) const {
    levels.baseXP = baseXP;
    levels.xpIncrement = xpIncrement;
}

void GameTuning::Gameplay::ApplyTo(GameplaySetting& setting) const {
    // Sections are copied whole, so none of the numbers the setting held in them before survive.
    setting.Exp = Exp;
    setting.Money = Money;
    setting.Premium = Premium;
}

void GameTuning::Benchmark::ApplyTo(DevicePerformanceBenchmark& benchmark) const {
    // The fields go in before StartBenchmark below, so that a run started there finds the tuned
    // delay and duration.
    benchmark._isEnabled = isEnabled;
    benchmark._startInAwake = startInAwake;
    benchmark._startDelay = startDelay;
    benchmark._benchmarkDurationInSeconds = benchmarkDurationInSeconds;
    // The tuning reaches the benchmark after its object was created, so starting "in awake" means now;
    // a run already under way is not started twice.
    if (startInAwake) benchmark.StartBenchmark();
}

}  // namespace Tollmere
