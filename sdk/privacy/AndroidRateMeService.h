#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/contracts/IRateMeService.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/core/CoreService.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin::RateMe::Android {

// The listener of "com.prellix.rateme.RateMeProxy": the end of a flow arrives on the platform thread
// and is raised on the main thread while this object exists.
class AndroidRateMeProxy {
public:
    static constexpr const char* ListenerInterface = "com.prellix.rateme.RateMeProxy";

    static std::shared_ptr<AndroidRateMeProxy> Create();
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

    ::Engine::Event<> ReviewFlowFinished;

private:
    AndroidRateMeProxy() = default;
    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
};

// The store's review flow over the app's "com.prellix.rateme.RateMe", opened when the service is
// made (an app without it fails there). Every launch goes to the platform, also while a flow runs.
class AndroidRateMeService : public CoreService, public virtual IRateMeService {
public:
    static constexpr const char* RateMeJavaClass = "com.prellix.rateme.RateMe";

    AndroidRateMeService();

    ::Engine::Event<>& ReviewFlowFinished() override { return rateMeProxy->ReviewFlowFinished; }
    void LaunchReviewFlow() override;
    // The callback's one-shot handler is removed again when the launch throws, so it never answers a
    // later, unrelated end of flow; the error then reaches the caller.
    void LaunchReviewFlow(std::function<void()> callback) override;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    void Launch();

    std::unique_ptr<::Engine::Android::JavaClass> rateMeJava;
    std::shared_ptr<AndroidRateMeProxy> rateMeProxy;
};

// The tester panel "Rate Me": launches the review flow by hand.
class RateMeFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Rate Me"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::RateMe::Android
