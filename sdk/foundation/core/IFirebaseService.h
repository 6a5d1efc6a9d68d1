#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <any>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Firebase {

// Event parameters in the order given; a key given again keeps its place and takes the new value.
// They keep the kind of their value: bool, std::int32_t, std::int64_t, float, double, std::string, or
// null (an empty std::any or nullptr). Values of any other kind are left out.
class EventParameters {
public:
    using value_type = std::pair<std::string, std::any>;
    using const_iterator = std::vector<value_type>::const_iterator;

    EventParameters() = default;
    EventParameters(std::initializer_list<value_type> entries) {
        for (const auto& [key, value] : entries) (*this)[key] = value;
    }

    std::any& operator[](const std::string& key) {
        for (auto& entry : entries_)
            if (entry.first == key) return entry.second;
        return entries_.emplace_back(key, std::any()).second;
    }
    // Adds the key unless it is there already, as a map's emplace does; true when it added.
    bool emplace(std::string key, std::any value) {
        for (const auto& entry : entries_)
            if (entry.first == key) return false;
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // The value of the key; std::out_of_range when it is not there, as a map's at gives.
    const std::any& at(const std::string& key) const {
        for (const auto& entry : entries_)
            if (entry.first == key) return entry.second;
        throw std::out_of_range("no event parameter " + key);
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<value_type> entries_;
};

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
