#pragma once

#include "platform/core/TaskCompletionSource.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <optional>
#include <string>

namespace Vantorin::AdvertisingId {

// Asks the platform for the advertising identifier through FetchAdvertisingIdInfo and keeps the
// first answer, or the latest that changed the status. Callers that ask while a request waits join
// it; every other call asks the platform again. Main thread only; an answer is delivered through
// OnAdvertisingIdInfoReceived. Stopping the service cancels a request still waiting.
class AdvertisingIdService : public CoreService, public virtual IAdvertisingIdService {
public:
    ::Engine::Event<Privacy::ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    ::Engine::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override;
    Privacy::ConsentStatus GetCachedConsentStatus() const override;

    void OnAdvertisingIdInfoReceived(AdvertisingIdInfo info);
    const std::optional<AdvertisingIdInfo>& CachedAdvertisingIdInfo() const { return cachedAdvertisingIdInfo; }

protected:
    // Asks the platform; the answer comes later, through OnAdvertisingIdInfoReceived.
    virtual void FetchAdvertisingIdInfo() = 0;
    void InitializeService() override {}
    // Callers still waiting for the platform see a cancellation: no answer comes for a stopped service.
    void DeinitializeService() override;
    std::string ClassName() const;

private:
    ::Engine::Event<Privacy::ConsentStatus> consentStatusChanged_;
    bool awaitingNativeResponse = false;
    std::optional<::Engine::TaskCompletionSource<AdvertisingIdInfo>> pendingRequest_;
    std::optional<AdvertisingIdInfo> cachedAdvertisingIdInfo;
};

}  // namespace Vantorin::AdvertisingId
