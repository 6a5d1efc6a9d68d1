#include "sdk/crosspromo/apiconnector/AsyncExtensionMethods.h"

#include "platform/core/CancellationToken.h"

#include <exception>

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Async::Detail {

::Engine::Task<> RunWhenDone(::Engine::Task<> operation, std::function<void()> continuation) {
    try {
        co_await operation;
    } catch (const ::Engine::OperationCanceledException&) {
        co_return;
    } catch (const std::exception&) {
        // Ended with a failure: done all the same, and the failure belongs to whoever awaits the operation.
    }
    continuation();
}

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Async::Detail
