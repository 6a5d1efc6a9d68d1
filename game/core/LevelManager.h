#pragma once

#include "game/core/GameInitializables.h"
#include "platform/core/Event.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// The player's level and experience rule. Keeps no copy: level and experience live in the save store;
// every change recomputes the level with carry-over, stores both, writes the save and raises an event.
class LevelManager final : public VorlGames::Common::Singleton<LevelManager>,
                           public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings: experience to leave level 0, and the extra needed per level.
    int baseXP = 100;
    int xpIncrement = 50;

    // With the final level, once however many levels were gained.
    static inline Engine::Event<int> OnLevelUp;
    static inline Engine::Event<> OnExpChanged;

    int InitializeOrder() const override { return GameInitializables::LEVEL_MANAGER; }
    void Initialize() override {}

    int GetLevel() const;
    int GetExp() const;
    // baseXP + level × xpIncrement, saturated to the int range.
    int GetExpForNextLevel(int level) const;
    void AddExp(int amount);
    void SetExp(int amount);
    void SetLevel(int value);
    void AddLevel(int value);
    void OnExpChange(int currentLevel, int currentExp);
};

}  // namespace Tollmere
