// The game scene in the window on SDL's offscreen driver, played with SDL events as a person would.

#include "app/GameSceneTypes.h"
#include "game/core/GameManager.h"
#include "game/world/PlayerController.h"
#include "game/world/PlayerInteractionController.h"
#include "game/world/PlayerManager.h"
#include "game/world/PlayerMovementController.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TestHost.h"
#include "platform/window/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace Tollmere {
namespace {

TEST(GameWindow, HoldingWWalksThePlayerForward) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Engine::Testing::TestHost host;
    std::string error;
    auto window = Engine::Window::DesktopWindow::Open({640, 360, "Tollmere test", false}, &error);
    ASSERT_NE(window, nullptr) << error;
    RegisterGameSceneTypes();
    // What an earlier game scene of this process left in the player's shared state.
    PlayerInteractionController::CurrentActions.clear();
    PlayerInteractionController::DefaultOutlineSetting.reset();
    PlayerMovementController::moveSpeedLevelSource = nullptr;
    Engine::SceneLoader::RegisterScene("Game");
    ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
    auto frame = [&] {
        window->PumpEvents();
        host.Step(1, 0.02f);
        window->Render();
        window->Present();
    };
    for (int i = 0; i < 600 && !(GameManager::Instance() && GameManager::Instance()->IsInitialized()); ++i) frame();
    ASSERT_NE(PlayerManager::Instance(), nullptr);
    PlayerController* player = PlayerManager::Instance()->Player();
    ASSERT_NE(player, nullptr);
    const Engine::Vector3 start = player->transform().position();
    const Engine::Vector3 forward = player->transform().forward();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_w;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    for (int i = 0; i < 25; ++i) frame();  // half a second
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    for (int i = 0; i < 5; ++i) frame();

    const Engine::Vector3 moved = player->transform().position() - start;
    EXPECT_GT(Engine::Vector3::Dot(moved, forward), 0.5f);
    EXPECT_LT(std::abs(Engine::Vector3::Dot(moved, player->transform().right())), 0.1f);
    // Let go: it stands.
    const Engine::Vector3 stopped = player->transform().position();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_LT((player->transform().position() - stopped).magnitude(), 0.01f);
}

}  // namespace
}  // namespace Tollmere
