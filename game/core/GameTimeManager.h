#pragma once

#include "game/core/GameInitializables.h"
#include "game/core/GameTimeSpan.h"
#include "platform/core/Event.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <string>
#include <utility>
#include <vector>

namespace Tollmere {

// The game's clock: a day number, its weekday and the time of day in seconds, which runs from the day
// start to the day end and then stands at night until the day is ended. Advances by the scaled frame
// time times the multiplier, only by day, while not paused and never for time spent away from the app.
class GameTimeManager final : public VorlGames::Common::Singleton<GameTimeManager>,
                              public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    static constexpr int DAY_CYCLE_IN_SECONDS = 86400;
    static constexpr int HOUR = 3600;

    // Scene settings.
    int _dayStartTime = 21600;
    int _dayEndTime = 79200;
    float _timeMultiplier = 0;
    std::vector<TimeOfDayData> timeOfDayDatas;
    int initializeOrder = GameInitializables::GAME_TIME_MANAGER;

    unsigned int CurrentDayNumber = 0;
    DayType CurrentDayType = DayType::Monday;
    float CurrentTime = 0;
    DayStateType CurrentDayState = DayStateType::Day;

    static inline Engine::Event<DayStateType> e_OnDayStateChanged;
    static inline Engine::Event<> DayEnd;
    static inline Engine::Event<> DayBegin;
    static inline Engine::Event<> DayInHalf;
    Engine::Event<float> OnDayTimeChanged;

    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    float GetTimeFactor() const;
    GameTimeSpan Now() const { return {static_cast<int>(CurrentDayNumber), CurrentTime}; }
    // The moment `seconds` of day-span time ahead; night hours are skipped.
    GameTimeSpan AddToCurrentGameTime(float seconds) const;
    static DayType GetDayType(unsigned int dayNumber) { return static_cast<DayType>(dayNumber % 7); }
    DayType GetNextDayType() const { return GetDayType(CurrentDayNumber + 1); }
    // "DAY_1" (Monday) to "DAY_7" (Sunday), localized.
    static std::string GetDayLocalized(DayType dayType);
    static std::string GetTimeLocalized(float time);

    bool IsPaused() const { return pause; }
    void SetPause(bool value) { pause = value; }
    void SetTimeLock(float time) {
        lockTime = time;
        doLockTime = true;
    }
    void ResetTimeLock() { doLockTime = false; }
    // The engine's time scale is the product of every caller's factor.
    void AddTimeScaleModifier(const void* caller, float modifier);
    void RemoveTimeScaleModifier(const void* caller);

    void SetNextDay();
    void SetCurrentTime(float newTime);
    void DebugSetTimeOfDayType(TimeOfDayType type);

protected:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    void HandleTime();
    void SetDayState(DayStateType state);
    void ChangeDayState(DayStateType state, bool save);
    void RecomputeFactor();
    void WriteTimeToStore() const;
    void ApplyTimeScale() const;
    Engine::Routine RecomputeAtEndOfFrame();

    float prevSaved = 0;
    bool timeloaded = false;
    bool invokedHalfOfDay = false;
    bool pause = false;
    bool doLockTime = false;
    float lockTime = 0;
    std::vector<std::pair<const void*, float>> timeScaleModifiers;
    // The clock stands while the app is in the background and for the first frame back, whose delta
    // spans the time away.
    bool AwayFromApp() const { return appUnfocused_ || appPaused_; }
    bool appUnfocused_ = false;
    bool appPaused_ = false;
    bool skipNextStep_ = false;
};

}  // namespace Tollmere
