#pragma once

#include "sdk/privacy/UserAgeRangeNativeProxyWrapper.h"

#include <string>

namespace Vantorin::Privacy::UserAgeRange::Android {

// The app's "com.prellix.useragerange.UserAgeRangeManager". One callback slot serves the process
// (the last request's callback wins); each answer arrives on the platform thread, is handed to the
// main thread, reported to analytics and then given to the stored callback.
class AndroidUserAgeRangeNativeProxy {
public:
    static constexpr const char* ManagerClass = "com.prellix.useragerange.UserAgeRangeManager";
    static constexpr const char* ListenerInterface = "com.prellix.useragerange.UserAgeRangeProxy";

    void CheckAgeRange(std::int32_t requiredAge, UserAgeRangeNativeProxyWrapper::Callback callback);
    // The answer, on the main thread.
    static void OnUserAgeRangeCallback(const std::string& ageRangeStatus, const std::string& reason);
    // For tests: no callback stored.
    static void ResetForTests();
};

class AndroidUserAgeRangeNativeProxyWrapper : public UserAgeRangeNativeProxyWrapper {
public:
    void CheckAgeRangeResult(std::int32_t ageRange, Callback callback) override;
    bool IsAgeVerificationRequired() override { return true; }

private:
    AndroidUserAgeRangeNativeProxy proxy_;
};

}  // namespace Vantorin::Privacy::UserAgeRange::Android
