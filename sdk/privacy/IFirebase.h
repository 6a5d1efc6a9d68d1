/*
 * Declares the analytics, consent, identity and lifecycle calls that a platform implements,
 * without state or code of its own, so that callers depend on this interface and not on one
 * platform's SDK.
 */
#pragma once

#include "sdk/foundation/core/IFirebaseService.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantorin::Firebase {

// The platform side behind the service, made once and shared with the remote-configuration handler.
class IFirebase {
public:
    virtual ~IFirebase() = default;
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const EventParameters& parameters) = 0;
    virtual void LogEventOnce(const std::string& eventName) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(const std::string& userID) = 0;
    // An absent propertyString is distinct from an empty one, so an implementation has to handle
    // std::nullopt before it reads the text.
    virtual void SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) = 0;
    virtual void SetSessionTimeoutDuration(std::int64_t seconds) = 0;
    virtual std::optional<std::string> AppInstanceId() const = 0;
    virtual void SetAppInstanceId(std::optional<std::string> appInstanceId) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

}  // namespace Vantorin::Firebase
