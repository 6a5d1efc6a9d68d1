/*
 * Show either returns an already finished Denied or hands over to AskService, a coroutine that
 * waits for the advertising identifier service and copies only the status of its answer into a
 * consent.
 */
#include "sdk/privacy/AdvertisingIdentifierConsentView.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <stdexcept>

namespace Vantorin::Privacy {

::Engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::Show() {
    if (underChildProtection)
        return ::Engine::Tasks::FromResult(
            ConsentViewResult(Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)));
    return AskService();
}

::Engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::AskService() {
    auto service = Core::GetService<AdvertisingId::IAdvertisingIdService>();
    // Inside a coroutine this goes to the task's promise, so callers should look for the failure
    // in the task they await.
    if (!service) throw std::runtime_error("No advertising identifier service is running.");
    // The task is held locally, so the wait outlives the service pointer; if the service stops
    // meanwhile, it cancels this request and no consent is returned.
    auto answer = service->GetAdvertisingIdInfoAsync();
    service.reset();  // the view does not keep a stopped service alive while it waits
    const AdvertisingId::AdvertisingIdInfo info = co_await answer;
    co_return ConsentViewResult(Consent(ConsentType::AdvertisingIdentifier, info.ConsentStatus));
}

::Engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::ShowLegalConsentManagement() {
    return ::Engine::Tasks::FromException<ConsentViewResult>(std::make_exception_ptr(
        ::Engine::NotImplementedException("AdvertisingIdentifierConsentView has no consent management.")));
}

}  // namespace Vantorin::Privacy
