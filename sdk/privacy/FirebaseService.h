#pragma once

#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/privacy/IFirebase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Firebase {

// Holds the one platform implementation of analytics, made on first use from the first registered
// type that implements IFirebase and shared by the service and the remote-configuration handler.
class FirebaseWrapper {
public:
    // Throws "No Firebase implementation found." when no type implements IFirebase.
    static std::shared_ptr<IFirebase> Firebase();
    // For tests: the next use makes a new instance.
    static void ResetForTests();
};

// The SDK's analytics service: a thin layer over the shared implementation that cuts over-long user
// properties. Its consent flag is the implementation's. Main thread.
class FirebaseService : public CoreService, public virtual IFirebaseService, public Privacy::IConsentConsumer {
public:
    static constexpr std::size_t UserPropertyValueMaxLength = 36;

    FirebaseService();

    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const EventParameters& parameters) override;
    void LogEventOnce(const std::string& eventName) override;
    void SetConsent(bool hasConsent) override;
    void SetUserId(const std::string& userID) override;
    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) override;
    std::optional<std::string> AppInstanceId() const override;
    void SetAppInstanceId(std::optional<std::string> appInstanceId) override;
    // Not part of the contract; nothing in the SDK calls it.
    void SetSessionTimeoutDuration(std::int64_t seconds);

    bool HasConsent() const override;
    bool HasAskedForConsent() const override;
    ::Engine::Event<bool>& HasConsentChanged() override;

    static std::optional<std::string> TruncateIfNecessary(const std::string& name,
                                                          const std::optional<std::string>& value);

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    Privacy::IConsentConsumer& Consumer() const;

    std::shared_ptr<IFirebase> firebase_;
};

}  // namespace Vantorin::Firebase
