#pragma once

#include "sdk/contracts/CoreServiceContracts.h"

#include <cstdint>
#include <map>
#include <string>

namespace Vantorin::TikTokAppEvents {

// TikTok's standard app events; a value is sent as its name.
enum class TikTokStandardEventName : std::int32_t {
    ACHIEVE_LEVEL = 0,
    ADD_PAYMENT_INFO = 1,
    COMPLETE_TUTORIAL = 2,
    CREATE_GROUP = 3,
    CREATE_ROLE = 4,
    GENERATE_LEAD = 5,
    IN_APP_AD_CLICK = 6,
    IN_APP_AD_IMPR = 7,
    INSTALL_APP = 8,
    JOIN_GROUP = 9,
    LAUNCH_APP = 10,
    LOGIN = 11,
    RATE = 12,
    REGISTRATION = 13,
    SEARCH = 14,
    SPEND_CREDITS = 15,
    START_TRIAL = 16,
    SUBSCRIBE = 17,
    IMPRESSION_LEVEL_AD_REVENUE = 18,
    UNLOCK_ACHIEVEMENT = 19,
};
const char* ToString(TikTokStandardEventName eventName);

using TikTokEventParameters = std::map<std::string, std::string>;

// The ids TikTok's SDK is configured with. The access tokens are secrets: never log them.
struct TikTokConfigData {
    std::string androidAppId;
    std::string androidAccessToken;
    std::string androidTiktokAppId;
    std::string iosAppId;
    std::string iosAccessToken;
    std::string iosTiktokAppId;
    bool enableDebugMode = false;
};

// App events to TikTok. Events go to TikTok's SDK at once, also before it is initialised. Main thread.
class ITikTokAppEventsService : public virtual ICoreService {
public:
    virtual bool SdkInitialized() const = 0;
    virtual void TrackCustomEvent(const std::string& eventName) = 0;
    virtual void TrackCustomEvent(const std::string& eventName, const std::string& eventId) = 0;
    virtual void TrackCustomEvent(const std::string& eventName, const std::string& eventId,
                                  const TikTokEventParameters* parameters) = 0;
    virtual void TrackStandardEvent(TikTokStandardEventName eventName) = 0;
    virtual void TrackStandardEvent(TikTokStandardEventName eventName, const std::string& eventId) = 0;
};

}  // namespace Vantorin::TikTokAppEvents
