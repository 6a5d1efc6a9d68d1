#include "sdk/privacy/AdvertisingIdService.h"

#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"

#include <exception>
#include <utility>

namespace Vantorin::AdvertisingId {

std::string AdvertisingIdService::ClassName() const { return Privacy::SimpleTypeName(FullTypeName()); }

::Engine::Task<AdvertisingIdInfo> AdvertisingIdService::GetAdvertisingIdInfoAsync() {
    Log::InfoFormat("{0}::GetAdvertisingIdInfo", ClassName());
    if (awaitingNativeResponse && pendingRequest_) return pendingRequest_->Task();
    awaitingNativeResponse = true;
    pendingRequest_.emplace();
    auto answer = pendingRequest_->Task();
    try {
        FetchAdvertisingIdInfo();
    } catch (const std::exception& e) {
        // No answer can come for a request the platform never took: fail its callers, and let the
        // next call ask again instead of joining a request that waits for ever.
        Log::ErrorFormat("{0}::FetchAdvertisingIdInfo failed: {1}", ClassName(), std::string(e.what()));
        auto failed = std::move(*pendingRequest_);
        pendingRequest_.reset();
        awaitingNativeResponse = false;
        failed.TrySetException(std::current_exception());
    }
    return answer;
}

void AdvertisingIdService::DeinitializeService() {
    awaitingNativeResponse = false;
    if (!pendingRequest_) return;
    auto stopped = std::move(*pendingRequest_);
    pendingRequest_.reset();
    stopped.TrySetCanceled();
}

Privacy::ConsentStatus AdvertisingIdService::GetCachedConsentStatus() const {
    return cachedAdvertisingIdInfo ? cachedAdvertisingIdInfo->ConsentStatus : Privacy::ConsentStatus::Unknown;
}

void AdvertisingIdService::OnAdvertisingIdInfoReceived(AdvertisingIdInfo info) {
    Log::InfoFormat("{0}::OnAdvertisingIdInfoReceived AdvertisingIdInfo.ConsentStatus: {1} AdvertisingIdInfo.Id: {2}",
                    ClassName(), Privacy::ToString(info.ConsentStatus), info.Id);
    // An answer with an unchanged status keeps the earlier one, its identifier included.
    if (!cachedAdvertisingIdInfo || cachedAdvertisingIdInfo->ConsentStatus != info.ConsentStatus) {
        cachedAdvertisingIdInfo = info;
        consentStatusChanged_.Raise(info.ConsentStatus);
    }
    if (!awaitingNativeResponse || !pendingRequest_) return;
    auto answered = std::move(*pendingRequest_);
    pendingRequest_.reset();
    awaitingNativeResponse = false;
    answered.TrySetResult(std::move(info));
}

}  // namespace Vantorin::AdvertisingId
