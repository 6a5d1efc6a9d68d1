#pragma once

#include "game/core/GameTimeSpan.h"
#include "game/core/GameplaySetting.h"
#include "game/core/MyGameCurrencyType.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Tollmere {

class DevicePerformanceBenchmark;
class GameTimeManager;
class LevelManager;

// The game's tuning assets under data/Tuning, checked when they load. A file that is missing,
// malformed or out of range is reported with an error line naming it, and nothing is applied: the
// component keeps the values it had.
struct GameTuning {
    struct Clock {
        int dayStartTime = 21600;
        int dayEndTime = 79200;
        float timeMultiplier = 60;
        std::vector<TimeOfDayData> timeOfDayDatas;
        void ApplyTo(GameTimeManager& clock) const;
    };
    struct LevelTable {
        int baseXP = 100;
        int xpIncrement = 50;
        void ApplyTo(LevelManager& levels) const;
    };
    struct Gameplay {
        GameplaySetting::ExpValues Exp;
        GameplaySetting::MoneyValues Money;
        GameplaySetting::PremiumValues Premium;
        void ApplyTo(GameplaySetting& setting) const;
    };
    struct Benchmark {
        bool isEnabled = false;
        bool startInAwake = false;
        float startDelay = 0;
        int benchmarkDurationInSeconds = 10;
        void ApplyTo(DevicePerformanceBenchmark& benchmark) const;
    };
    struct Currencies {
        std::shared_ptr<MyGameCurrencyType> money;
        std::shared_ptr<MyGameCurrencyType> premium;
    };

    // Loads each asset whose component is in the scene and applies it: the clock, the level table,
    // the gameplay setting, every benchmark, and the currency assets that GameCurrencies lacks. Call it
    // once the scene is built, before the ordered start-up.
    static void ApplyToScene();

    static std::optional<Clock> LoadClock(std::string_view resource = "Tuning/GameClock");
    static std::optional<LevelTable> LoadLevelTable(std::string_view resource = "Tuning/LevelTable");
    static std::optional<Gameplay> LoadGameplay(std::string_view resource = "Tuning/GameplaySetting");
    static std::optional<Benchmark> LoadBenchmark(std::string_view resource = "Tuning/Benchmark");
    // Loaded once per run: every later call gives the same two assets.
    static std::optional<Currencies> LoadCurrencies(std::string_view resource = "Tuning/Currencies");

    // The same checks on a text; `source` names it in the error lines.
    static std::optional<Clock> ParseClock(std::string_view text, std::string_view source);
    static std::optional<LevelTable> ParseLevelTable(std::string_view text, std::string_view source);
    static std::optional<Gameplay> ParseGameplay(std::string_view text, std::string_view source);
    static std::optional<Benchmark> ParseBenchmark(std::string_view text, std::string_view source);
    static std::optional<Currencies> ParseCurrencies(std::string_view text, std::string_view source);
};

}  // namespace Tollmere
