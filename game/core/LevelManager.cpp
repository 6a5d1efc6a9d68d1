/*
 * Turns every change of level or experience into a consistent pair and stores it. The public
 * setters only work out a starting level and experience; OnExpChange then carries surplus
 * experience into higher levels, saves, and raises one event. Values are read from the saver on
 * each call, and sums are made in 64 bits or wider and clamped to int before storing.
 */
#include "game/core/LevelManager.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameDataSaver.h"
#include "platform/runtime/Format.h"
#include "studio/common/Logger.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Tollmere {

namespace {
// Throws when the scene has no saver, so no caller goes on with made-up values.
GameDataSaver& Saver() {
    if (GameDataSaver* saver = GameDataSaver::Instance()) return *saver;
    throw std::runtime_error("LevelManager: no GameDataSaver in the scene");
}

int Saturate(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
}  // namespace

int LevelManager::GetLevel() const { return Saver().GetLevel(); }
int LevelManager::GetExp() const { return Saver().GetExp(); }

void LevelManager::AddExp(int amount) { OnExpChange(GetLevel(), Saturate(std::int64_t{GetExp()} + amount)); }
void LevelManager::SetExp(int amount) { OnExpChange(GetLevel(), amount); }
// Experience restarts at 0 here and in AddLevel; the old amount is not carried over.
void LevelManager::SetLevel(int value) { OnExpChange(value, 0); }
void LevelManager::AddLevel(int value) { OnExpChange(Saturate(std::int64_t{GetLevel()} + value), 0); }

int LevelManager::GetExpForNextLevel(int level) const {
    return Saturate(std::int64_t{baseXP} + std::int64_t{level} * xpIncrement);
}

// With baseXP 100 and xpIncrement 50, level 0 with 260 experience pays 100, then 150, and ends at
// level 2 with 10. The level never goes down: experience below the requirement, even negative, is
// stored as it is.
void LevelManager::OnExpChange(int currentLevel, int currentExp) {
    std::int64_t level = currentLevel, exp = currentExp;
    auto need = [this](std::int64_t atLevel) { return std::int64_t{baseXP} + atLevel * xpIncrement; };
    bool levelledUp = false;
    while (exp >= need(level)) {
        const std::int64_t needed = need(level);
        if (needed <= 0) {
            // A table that asks for nothing (or less) and never asks for more would level up forever.
            if (xpIncrement <= 0) {
                VorlGames::Common::Logger::LogError(
                    Engine::Format("LevelManager: level {0} needs {1} experience; the level table must ask for more "
                                   "than 0 (baseXP {2}, "
                                   "xpIncrement {3})",
                                   level, needed, baseXP, xpIncrement));
                // Levels gained before this point are kept and still saved below.
                break;
            }
            // Below the first level that asks for something (negative levels of the developer tools) each
            // level gives back what it asks: pass them all in one step, as the loop would one by one.
            std::int64_t firstAsking = -std::int64_t{baseXP} / xpIncrement;
            // Division truncates towards zero, so a negative remainder needs one less to get the
            // floor. With baseXP 120 and xpIncrement 50, -2 becomes -3, and the next line gives
            // -2, the first level asking more than 0 (20).
            if (-std::int64_t{baseXP} % xpIncrement < 0) firstAsking -= 1;
            firstAsking += 1;
            const __int128 count = firstAsking - level;
            // Arithmetic series over the skipped levels, in 128 bits because the product can
            // exceed 64. From level -4 with 100 and 50, the three levels ask -100, -50 and 0, so
            // given is -150 and experience grows by 150.
            const __int128 given = count * baseXP + __int128{xpIncrement} * ((level + firstAsking - 1) * count / 2);
            const __int128 total = exp - given;
            exp = total > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                          : static_cast<std::int64_t>(total);
            level = firstAsking;
            levelledUp = true;
            continue;
        }
        if (xpIncrement == 0) {
            // A flat table: every level asks the same.
            level += exp / needed;
            // The remainder is below needed, so the loop ends: 350 at 100 per level gives 3 levels
            // and 50 left.
            exp %= needed;
            levelledUp = true;
            continue;
        }
        exp -= needed;
        level += 1;
        levelledUp = true;
    }
    const int finalLevel = Saturate(level);
    GameDataSaver& saver = Saver();
    // Stored before the events, so handlers that call GetLevel or GetExp read the new values.
    saver.SetLevel(finalLevel);
    saver.SetExp(Saturate(exp));
    saver.SaveData();
    // Exactly one of the two events is raised; a listener to OnExpChanged alone does not hear of a
    // level-up.
    if (levelledUp) {
        OnLevelUp.Raise(finalLevel);
        GameAnalyticsManager::ReportLeveLUp(finalLevel);
    } else {
        OnExpChanged.Raise();
    }
}

}  // namespace Tollmere
