/*
 * Runs the day clock. Initialize restores day and time from the save store and must come first, as
 * HandleTime does nothing until the time is loaded. Update then moves the time on until the day
 * end switches the state to night, where it stands until a call such as SetNextDay returns it to
 * day. Listeners get the time as a fraction of the day span. The store receives it after every
 * 1200 seconds of change and on saved state changes.
 */
#include "game/core/GameTimeManager.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/Utils.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "studio/common/Logger.h"
#include "studio/localization/GameText.h"

#include <cmath>
#include <stdexcept>

namespace Tollmere {

void GameTimeManager::Initialize() {
    GameDataSaver* store = GameDataSaver::Instance();
    if (!store) throw std::runtime_error("GameTimeManager: no GameDataSaver in the scene");
    GameDataSaver& saver = *store;
    CurrentTime = saver.GetDayTime();
    CurrentDayNumber = static_cast<unsigned int>(saver.GetDayNumber());
    CurrentDayType = GetDayType(CurrentDayNumber);
    // Not saved, since the values have just come from the store. With the default day end of
    // 79200, a stored time of 80000 loads as night.
    ChangeDayState(CurrentTime >= static_cast<float>(_dayEndTime) ? DayStateType::Night : DayStateType::Day, false);
    RecomputeFactor();
    timeloaded = true;
    // Left at 0, a load at 21600 would count as a change of more than 1200 and be written on the
    // first step.
    prevSaved = CurrentTime;
    // Raises the factor a second time, for listeners that subscribe later in this frame.
    StartRoutine(RecomputeAtEndOfFrame());
}

Engine::Routine GameTimeManager::RecomputeAtEndOfFrame() {
    co_await Engine::Tasks::EndOfFrame();
    RecomputeFactor();
}

float GameTimeManager::GetTimeFactor() const {
    // With the default span, 50400 gives (50400 - 21600) / 57600 = 0.5. The result is not clamped,
    // and the two settings must differ.
    return (CurrentTime - static_cast<float>(_dayStartTime)) / static_cast<float>(_dayEndTime - _dayStartTime);
}

GameTimeSpan GameTimeManager::AddToCurrentGameTime(float seconds) const {
    const float dayStart = static_cast<float>(_dayStartTime), dayEnd = static_cast<float>(_dayEndTime);
    if (CurrentTime + seconds < dayEnd) return {static_cast<int>(CurrentDayNumber), CurrentTime + seconds};
    const float span = dayEnd - dayStart;
    // Reaching the day end exactly already counts as the next day. From day 3 at 72000, 10000
    // seconds ahead uses 7200 up to 79200 and leaves 2800, which gives day 4 at 24400.
    int day = static_cast<int>(CurrentDayNumber) + 1;
    float time = dayStart;
    float remaining = seconds - (dayEnd - CurrentTime);
    // An empty day span or an endless wait would never use the remainder up.
    if (span <= 0 || std::isinf(remaining)) {
        VorlGames::Common::Logger::LogError(
            Engine::Format("GameTimeManager: cannot count {0} s ahead over a day span of {1} s", seconds, span));
        return {day, time};
    }
    while (remaining > 0) {
        if (remaining < span) {
            time = dayStart + remaining;
            break;
        }
        day += 1;
        remaining -= span;
    }
    return {day, time};
}

std::string GameTimeManager::GetDayLocalized(DayType dayType) {
    return GameText::Localize("DAY_" + Engine::Number::ToString(static_cast<int>(dayType) + 1));
}

std::string GameTimeManager::GetTimeLocalized(float time) { return Utils::GetHourTime(time); }

void GameTimeManager::AddTimeScaleModifier(const void* caller, float modifier) {
    // One entry per caller: a second call replaces the factor instead of multiplying it in. The
    // pointer serves only as a key and is never dereferenced.
    for (auto& [owner, factor] : timeScaleModifiers)
        if (owner == caller) {
            factor = modifier;
            ApplyTimeScale();
            return;
        }
    timeScaleModifiers.emplace_back(caller, modifier);
    ApplyTimeScale();
}

void GameTimeManager::RemoveTimeScaleModifier(const void* caller) {
    for (auto it = timeScaleModifiers.begin(); it != timeScaleModifiers.end(); ++it)
        if (it->first == caller) {
            timeScaleModifiers.erase(it);
            ApplyTimeScale();
            return;
        }
}

void GameTimeManager::ApplyTimeScale() const {
    // Multiplied afresh from 1, because a factor of 0 could not be divided out again. Factors 0.5
    // and 2 give 1, as does an empty list.
    float scale = 1;
    for (const auto& [owner, factor] : timeScaleModifiers) scale *= factor;
    Engine::Time::SetTimeScale(scale);
}

void GameTimeManager::Update() {
    // If focus returns while the app is still paused, the flag is kept until the pause ends too,
    // so the step dropped is the first one really back.
    if (skipNextStep_ && !AwayFromApp()) {
        skipNextStep_ = false;
        return;
    }
    HandleTime();
}

void GameTimeManager::OnApplicationFocus(bool hasFocus) {
    appUnfocused_ = !hasFocus;
    if (hasFocus) skipNextStep_ = true;
}

void GameTimeManager::OnApplicationPause(bool paused) {
    appPaused_ = paused;
    if (!paused) skipNextStep_ = true;
}

void GameTimeManager::HandleTime() {
    if (CurrentDayState == DayStateType::Night || !timeloaded || pause || AwayFromApp()) return;
    float t = CurrentTime + _timeMultiplier * Engine::Time::deltaTime();
    // A lock set earlier than the current time pulls the clock back to it.
    if (doLockTime && t >= lockTime) t = lockTime;
    CurrentTime = t;
    if (std::fabs(t - prevSaved) >= 1200) {
        prevSaved = t;
        // Only hands the values to the store; SaveData is left to the saved state changes.
        WriteTimeToStore();
    }
    RecomputeFactor();
    if (!invokedHalfOfDay && CurrentTime > static_cast<float>(_dayStartTime + _dayEndTime) / 2) {
        // Set before the event, so a listener that leads back into HandleTime cannot raise it
        // twice.
        invokedHalfOfDay = true;
        DayInHalf.Raise();
    }
    if (CurrentTime >= static_cast<float>(_dayEndTime)) SetDayState(DayStateType::Night);
}

void GameTimeManager::SetDayState(DayStateType state) {
    // Must come before ChangeDayState, which writes CurrentTime to the store. It also drops any
    // overshoot: 79230 becomes 79200.
    CurrentTime = static_cast<float>(state == DayStateType::Day ? _dayStartTime : _dayEndTime);
    ChangeDayState(state, true);
    RecomputeFactor();
}

void GameTimeManager::ChangeDayState(DayStateType state, bool save) {
    VorlGames::Common::Logger::Log("Changing state : " + ToString(state));
    CurrentDayState = state;
    e_OnDayStateChanged.Raise(state);
    if (save) {
        WriteTimeToStore();
        if (GameDataSaver* saver = GameDataSaver::Instance()) saver->SaveData();
    }
}

void GameTimeManager::WriteTimeToStore() const {
    GameDataSaver* saver = GameDataSaver::Instance();
    if (!saver) return;
    saver->SetDayTime(CurrentTime);
    saver->SetDayNumber(static_cast<int>(CurrentDayNumber));
}

void GameTimeManager::RecomputeFactor() { OnDayTimeChanged.Raise(GetTimeFactor()); }

void GameTimeManager::SetNextDay() {
    // The event and the report go out before the number changes, so they still concern the day
    // that ends; DayBegin sees the new one.
    DayEnd.Raise();
    GameAnalyticsManager::ReportDayEnd(static_cast<int>(CurrentDayNumber));
    CurrentDayNumber += 1;
    CurrentDayType = GetDayType(CurrentDayNumber);
    SetDayState(DayStateType::Day);
    DayBegin.Raise();
    invokedHalfOfDay = false;
}

void GameTimeManager::SetCurrentTime(float newTime) {
    ChangeDayState(DayStateType::Day, true);
    CurrentTime = newTime;
    HandleTime();
}

void GameTimeManager::DebugSetTimeOfDayType(TimeOfDayType type) {
    // The first entry of the type wins, and without one nothing changes. A fraction of 0.25 over
    // the default span gives 21600 + 14400 = 36000.
    for (const TimeOfDayData& data : timeOfDayDatas) {
        if (data.TimeOfDayType != type) continue;
        ChangeDayState(DayStateType::Day, true);
        CurrentTime = static_cast<float>(_dayStartTime) +
                      data.NormalizedStartTime * static_cast<float>(_dayEndTime - _dayStartTime);
        HandleTime();
        return;
    }
}

}  // namespace Tollmere
