#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/CoreServiceContracts.h"

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Vantorin::Firebase {

// Event parameters keep the kind of their value: bool, std::int32_t, std::int64_t, float, double,
// std::string, or null (an empty std::any or nullptr). Values of any other kind are left out.
using EventParameters = std::map<std::string, std::any>;

// Firebase analytics: events, user properties and the user id. Main thread.
class IFirebaseService : public virtual ICoreService {
public:
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const EventParameters& parameters) = 0;
    // At most once per installation.
    virtual void LogEventOnce(const std::string& eventName) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(const std::string& userID) = 0;
    // A null value clears the property; values over 36 characters are cut.
    virtual void SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) = 0;
    virtual std::optional<std::string> AppInstanceId() const = 0;
    virtual void SetAppInstanceId(std::optional<std::string> appInstanceId) = 0;
};

}  // namespace Vantorin::Firebase
