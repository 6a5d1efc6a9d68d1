#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/threading/Semaphore.h"
#include "sdk/foundation/core/ServiceContracts.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin {

// The "activityConfig" section.
class ActivityConfig : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "activityConfig";
    // The state of the state machine that stands for the activity.
    std::string activityStateKey = "activity";
    std::string Key() const override { return ConfigKey; }
};

// Shows the activity window, and enters the activity state where a state machine exists, while at
// least one holder has entered. Without state machine or window service every step succeeds at once.
// Main thread only.
class ActivityService : public AsyncCoreService,
                        public virtual IActivityService,
                        public std::enable_shared_from_this<ActivityService> {
public:
    ActivityService();
    ~ActivityService() override;

    bool IsEntered() const override;
    void Enter(bool withTransition, Callback callback) override;
    void Enter(bool withTransition) override { Enter(withTransition, nullptr); }
    void Enter(Callback callback) override { Enter(true, std::move(callback)); }
    void Enter() override { Enter(true, nullptr); }
    void Exit(bool withTransition, Callback callback) override;
    void Exit(Callback callback) override { Exit(true, std::move(callback)); }
    void Exit(bool withTransition) override { Exit(withTransition, nullptr); }
    void Exit() override { Exit(true, nullptr); }

protected:
    void InitializeService(InitializationCallback callback) override;
    void DeinitializeService(DeinitializationCallback callback) override;

private:
    using StatePtr = std::shared_ptr<States::IState>;
    using Step = std::function<void()>;

    void FinishEntering(bool result);
    void CallExitCallback(bool result);
    void EnterActivityState();
    void EnterState();
    void OnStartSucceeded();
    void OnActiveStateChanged(StatePtr previous, StatePtr current);
    void OnActivityStateArrived(const StatePtr& state);
    void OnActivityStateExited(StatePtr state);
    void OnShowCancelled();
    void HoldState(const StatePtr& state);
    void ReleaseState();
    void ShowActivityWindow(Step success, Step failure);
    void HideWindowAndLeaveState(bool withTransition);
    std::string StateKey() const;
    int HolderCount() const { return entered ? entered->Value() : 0; }
    // Wraps a member so that a window or state callback arriving after the service is gone does nothing.
    Step Bound(void (ActivityService::*method)());

    std::shared_ptr<ActivityConfig> config;
    StatePtr activityState;
    std::vector<Callback> enterCallback;
    bool enterWithTransition = true;
    std::vector<Callback> exitCallback;
    bool isAwaitingStateTransition = false;
    bool isAwaitingStateMachineStartup = false;
    bool isAwaitingStateTransitionDuringExit = false;
    bool lastExitStateWithTransition = true;
    bool wasActivityStateAborted = false;
    std::unique_ptr<Semaphore> entered;
    bool isEntering = false;

    // Subscriptions made at initialisation, removed at deinitialisation.
    std::weak_ptr<States::IStateService> subscribedStates_;
    ::Engine::EventToken activeStateChangedToken_ = 0;
    ::Engine::EventToken startSucceededToken_ = 0;
    std::weak_ptr<Plugins::IPluginsService> subscribedPlugins_;
    ::Engine::EventToken disableTouchesToken_ = 0;
    ::Engine::EventToken enableTouchesToken_ = 0;
    ::Engine::EventToken stateExitedToken_ = 0;
};

using ActivityModule [[deprecated("Use ActivityService")]] = ActivityService;

}  // namespace Vantorin
