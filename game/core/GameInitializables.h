/*
 * Compile-time ranks that place the managers in one start-up sequence; the gaps between the values
 * leave room for a new rank without renumbering the others.
 */
#pragma once

namespace Tollmere {

// Initialisation order of the game's managers (lower first).
struct GameInitializables {
    static constexpr int SETTINGS_MANAGER = -10000;
    static constexpr int LEVEL_MANAGER = -5000;
    static constexpr int GAME_TIME_MANAGER = -4000;
    static constexpr int ENVIRONMENT_MANAGER = -3500;
    static constexpr int CITY_MANAGER = -3000;
    static constexpr int TUTORIAL_MANAGER = -2700;
    // Shares -2500 with the next constant, so these numbers alone set no order between the two.
    static constexpr int DELIVERY_CONTRACTS_MANAGER = -2500;
    static constexpr int UPGRADES_CONTRACTS_MANAGER = -2500;
    static constexpr int PLAYER_MANAGER = -2000;
    static constexpr int MINIMAP_MANAGER = -1500;
    static constexpr int PACKAGES_MANAGER = -1000;
    static constexpr int DEFAULT = 0;
    static constexpr int DELIVERY_TRUCKS_MANAGER = 1000;
    static constexpr int VEHICLES_MANAGER = 2000;
    static constexpr int UI_MANAGER = 10000;
};

}  // namespace Tollmere
