#pragma once

#include "sdk/privacy/UserAgeRangeResult.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Vantorin::Privacy::UserAgeRange {

// The bridge to the platform's age signal. The callback is called on the main thread.
class UserAgeRangeNativeProxyWrapper {
public:
    using Callback = std::function<void(UserAgeRangeResult)>;

    virtual ~UserAgeRangeNativeProxyWrapper() = default;
    // Whether the user has reached the age.
    virtual void CheckAgeRangeResult(std::int32_t ageRange, Callback callback) = 0;
    virtual bool IsAgeVerificationRequired() = 0;

    // A new instance of the first registered implementation; throws when there is none.
    static std::shared_ptr<UserAgeRangeNativeProxyWrapper> Create();
};

}  // namespace Vantorin::Privacy::UserAgeRange
