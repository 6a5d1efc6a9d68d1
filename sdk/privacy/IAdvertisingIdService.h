#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/contracts/CoreServiceContracts.h"
#include "sdk/contracts/IConsentService.h"

#include <string>

namespace Vantorin::AdvertisingId {

// One answer of the platform about the device's advertising identifier.
struct AdvertisingIdInfo {
    // The platform answered.
    bool IsSupported = false;
    // As the platform reports it; may be empty.
    std::string Id;
    // Denied when the user limits ad tracking, else Granted.
    Privacy::ConsentStatus ConsentStatus = Privacy::ConsentStatus::Unknown;
    // The platform's error text, when it had one.
    std::string ErrorMessage;
};

// The advertising identifier and the consent status derived from the user's limit-ad-tracking choice.
// Main thread: answers, the cache and the event are handled there.
class IAdvertisingIdService : public virtual ICoreService {
public:
    // With the status of an answer that differs from the cached one, and with the first answer.
    virtual ::Engine::Event<Privacy::ConsentStatus>& ConsentStatusChanged() = 0;
    // Asks the platform, or joins the request already waiting for it.
    virtual ::Engine::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() = 0;
    // Unknown before the first answer.
    virtual Privacy::ConsentStatus GetCachedConsentStatus() const = 0;
};

}  // namespace Vantorin::AdvertisingId
