/*
 * Launches the store review flow through a Java bridge class and tells the caller when the flow
 * has ended. Each launch passes the same listener to Java; its OnReviewFlowFinished call is moved
 * to the main thread and raised as an event without data. A caller can subscribe to that event or
 * pass a callback, which is registered on the same event for one use.
 */
#include "sdk/privacy/AndroidRateMeService.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/MainThreadHandOver.h"

namespace Vantorin::RateMe::Android {

using ::Engine::Android::JavaValue;

std::shared_ptr<AndroidRateMeProxy> AndroidRateMeProxy::Create() {
    std::shared_ptr<AndroidRateMeProxy> made(new AndroidRateMeProxy());
    made->listener_ = std::make_shared<::Engine::Android::JavaProxy>(ListenerInterface);
    // Weak because the proxy owns the listener and the listener owns the handler; a strong pointer
    // here would keep all three alive for good.
    const std::weak_ptr<AndroidRateMeProxy> weak = made;
    made->listener_->Implement("OnReviewFlowFinished", [weak](const std::vector<JavaValue>&) {
        Privacy::OnMainThreadWhileAlive(weak, [](AndroidRateMeProxy& proxy) { proxy.ReviewFlowFinished.Raise(); });
        return JavaValue();
    });
    return made;
}

AndroidRateMeService::AndroidRateMeService()
    : rateMeJava(std::make_unique<::Engine::Android::JavaClass>(RateMeJavaClass)),
      rateMeProxy(AndroidRateMeProxy::Create()) {}

void AndroidRateMeService::LaunchReviewFlow() { Launch(); }

void AndroidRateMeService::LaunchReviewFlow(std::function<void()> callback) {
    if (!callback) {
        Launch();
        return;
    }
    // The handler takes itself off before it calls back, so it answers one end of flow only.
    auto token = std::make_shared<::Engine::EventToken>(0);
    // The handler is stored in the proxy's own event, so it must not own the proxy. The token sits
    // in a shared cell because its value is known only once Add has returned, after the handler
    // has already captured it.
    const std::weak_ptr<AndroidRateMeProxy> proxy = rateMeProxy;
    *token = rateMeProxy->ReviewFlowFinished.Add([proxy, token, callback = std::move(callback)] {
        if (const auto held = proxy.lock()) held->ReviewFlowFinished.Remove(*token);
        callback();
    });
    try {
        // The handler is registered before the launch, so that an end of flow reported at once
        // still finds it.
        Launch();
    } catch (...) {
        rateMeProxy->ReviewFlowFinished.Remove(*token);
        throw;
    }
}

void AndroidRateMeService::Launch() {
    Log::InfoFormat("{0}: Launching review flow.", "AndroidRateMeService");
    rateMeJava->CallStatic("requestAndLaunchReviewFlow", {JavaValue(rateMeProxy->Listener())});
}

void RateMeFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    TesterGUI::ElementFactoryExtensions::AddButton(factory, "Launch Review Flow", [] {
        if (const auto service = Core::GetService<IRateMeService>()) service->LaunchReviewFlow();
    });
}

}  // namespace Vantorin::RateMe::Android
