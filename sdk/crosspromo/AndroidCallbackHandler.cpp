/*
 * Carries ad event reports from a Java listener proxy to a C++ callback on the main thread. The
 * proxy and OnAdEventReceived both end in HandOver, so the two routes behave alike.
 */
#include "sdk/crosspromo/AndroidCallbackHandler.h"

#include "sdk/foundation/threading/ThreadUtility.h"

namespace Vantorin::CrossPromo {

using ::Engine::Android::JavaValue;

AndroidCallbackHandler::AndroidCallbackHandler(AndroidAdEventReceivedDelegate received)
    : callback(received ? std::make_shared<const AndroidAdEventReceivedDelegate>(std::move(received)) : nullptr),
      proxy_(std::make_shared<::Engine::Android::JavaProxy>(InterfaceName)) {
    // The lambda captures the shared callback and not this, so it stays valid after the handler is
    // destroyed.
    proxy_->Implement(MethodName, [callback = callback](const std::vector<JavaValue>& args) {
        const auto text = [&args](std::size_t i) {
            // A missing or null argument becomes an empty string: with two arguments, data is
            // empty.
            return i < args.size() && !args[i].IsNull() ? args[i].AsString() : std::string();
        };
        HandOver(callback, text(0), text(1), text(2));
        return JavaValue();
    });
}

void AndroidCallbackHandler::OnAdEventReceived(const std::string& adId, const std::string& eventId,
                                               const std::string& data) const {
    HandOver(callback, adId, eventId, data);
}

void AndroidCallbackHandler::HandOver(const std::shared_ptr<const AndroidAdEventReceivedDelegate>& callback,
                                      std::string adId, std::string eventId, std::string data) {
    if (!callback) return;
    // The strings are moved into the task, which may run after the caller's arguments are gone.
    Utility::ThreadUtility::ExecuteOnMainThread([callback, adId = std::move(adId), eventId = std::move(eventId),
                                                 data = std::move(data)] { (*callback)(adId, eventId, data); });
}

}  // namespace Vantorin::CrossPromo
