#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Vantorin {

// A text setting whose changes can be followed: what SDK code needs of a configuration property.
class IWatchedSetting {
public:
    using Token = std::uint64_t;
    using ChangedHandler = std::function<void(const std::string& value)>;

    virtual ~IWatchedSetting() = default;
    virtual std::string Value() const = 0;
    virtual Token Subscribe(ChangedHandler handler) = 0;
    virtual void Unsubscribe(Token token) = 0;
};

// A configuration node read by key: what SDK code needs of a configuration section.
class ISettingsNode {
public:
    virtual ~ISettingsNode() = default;
    // Null when the node holds no such setting.
    virtual std::shared_ptr<IWatchedSetting> GetSetting(std::string_view key) = 0;
};

}  // namespace Vantorin
