#pragma once

#include "sdk/contracts/IGameServicesService.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Attribution::AppsFlyer {

// Decides the customer user id the attribution SDK starts with: the game-services player id (waiting at
// most 15 s of real time for a sign-in) or one the developer sets. Calls back once per Initialize on the
// game-services path; none is "no id". Main thread; the pending time-out holds the controller weakly.
class AppsFlyerCustomerUserIdController {
public:
    static constexpr float GameServicesCustomerUserIdTimeoutSeconds = 15.0f;
    using ResolvedCallback = std::function<void(const std::optional<std::string>& customerUserId)>;

    AppsFlyerCustomerUserIdController() = default;
    ~AppsFlyerCustomerUserIdController();
    AppsFlyerCustomerUserIdController(const AppsFlyerCustomerUserIdController&) = delete;
    AppsFlyerCustomerUserIdController& operator=(const AppsFlyerCustomerUserIdController&) = delete;

    void Initialize(std::shared_ptr<AppsFlyerConfigNode> node, ResolvedCallback onCustomerUserIdResolved);
    void Deinitialize();
    void SetCustomUserId(const std::string& customUserId, bool appsFlyerIsStartingOrStarted);

private:
    void InitializeWithGameServicesCustomerUserId();
    void StartGameServicesCustomerUserIdTimeout();
    void CancelTimeout();
    void UnsubscribeLogIn();
    void GameServicesServiceOnLogInSuccessful();
    void GameServicesServiceOnLogInFailed();
    void OnGameServicesCustomerUserIdTimeout();
    void ResolveGameServicesCustomerUserId(const std::optional<std::string>& id, bool logMissingPlayerId);

    std::shared_ptr<AppsFlyerConfigNode> configNode;
    std::weak_ptr<GameServices::IGameServicesService> gameServicesService;
    std::weak_ptr<Vantorin::Engine::IEngineBehaviourHostService> hostService_;
    bool gameServicesCustomerUserIdResolved = false;
    Vantorin::Engine::DelayedCallback gameServicesCustomerUserIdTimeoutCallback;
    ResolvedCallback customerUserIdResolvedCallback;
    // What the pending time-out reaches: emptied with the controller.
    std::shared_ptr<AppsFlyerCustomerUserIdController*> alive_ =
        std::make_shared<AppsFlyerCustomerUserIdController*>(this);
};

}  // namespace Vantorin::Attribution::AppsFlyer
