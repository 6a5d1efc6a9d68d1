#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/runtime/DateTime.h"
#include "sdk/foundation/config/EditorAttributes.h"

#include <functional>
#include <string>
#include <vector>

namespace Vantorin {

// Marks a static command that event bindings in scene data may call by name. The marked commands are
// registered with the engine's bound events by RegisterFoundationSceneTypes.
struct EventMethodAttribute : ::Engine::Attribute {};

// Names by which bindings call the marked commands, in registration order.
std::vector<std::string> EventMethodNames();
// Registers the marked commands and the foundation's types that scene data holds (command parameters,
// localized texts), former field names included. Call before loading scenes; again does nothing.
void RegisterFoundationSceneTypes();

// Base of the components that carry a command's parameters.
class EventParameterComponent : public ::Engine::Behaviour {
public:
    // The object that hosts the binding.
    ::Engine::Ref<::Engine::SceneObject> eventHost;
};

// The value a data command writes into the property named by propertyKey.
template <class T>
class SetPropertyParam : public EventParameterComponent {
public:
    std::string propertyKey;
    T propertyValue{};
};
class SetStringPropertyParam : public SetPropertyParam<std::string> {};
class SetBoolPropertyParam : public SetPropertyParam<bool> {};

class LogEvents {
public:
    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
};

namespace Data {

class DataCommands {
public:
    // Without a data service (or a parameter) they write a warning and do nothing.
    static void SetStringProperty(const SetStringPropertyParam* propertyParam);
    static void SetBoolProperty(const SetBoolPropertyParam* propertyParam);
};

// Resolves a conflict between two stored versions of a data container by calling one of the two.
using DataConflictDelegate = std::function<void(
    const std::string& dataContainerKey, const std::string& currentContainer, const std::string& alternativeContainer,
    std::function<void()> useCurrentContainer, std::function<void()> useAlternativeContainer)>;

}  // namespace Data

namespace Plugins {

using GameCenterVerificationCallback =
    std::function<void(const std::string& publicKeyUrl, const std::string& signature, const std::string& salt,
                       const std::string& timestamp, const std::string& errorDescription)>;

class FacebookAccessToken {
public:
    std::string tokenString;
    std::string userId;
    ::Engine::DateTime expirationTime;
    std::vector<std::string> permissions;

    FacebookAccessToken() = default;
    FacebookAccessToken(std::string tokenString, std::string userId, ::Engine::DateTime expirationTime,
                        const std::vector<std::string>& permissions)
        : tokenString(std::move(tokenString)),
          userId(std::move(userId)),
          expirationTime(expirationTime),
          permissions(permissions) {}

    const std::string& TokenString() const { return tokenString; }
    const std::string& UserId() const { return userId; }
    ::Engine::DateTime ExpirationTime() const { return expirationTime; }
    const std::vector<std::string>& Permissions() const { return permissions; }
};

struct FacebookLoginResult {
    FacebookAccessToken accessToken;
};

struct Push {
    std::string text;
    std::string additionalData;
    std::string when;
    std::string type;
};

}  // namespace Plugins

// Pickers of names that only optional services know; with none installed their lists are empty.
namespace States {
class StateSelectorAttribute : public SelectorAttribute {
public:
    // Shared by every picker of states.
    static inline std::vector<std::string> states;
    std::vector<std::string> Elements() const override { return states; }
};
class [[deprecated("Use StateSelectorAttribute")]] SubStateSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> subStates;
    std::vector<std::string> Elements() const override { return subStates; }
};
}  // namespace States

namespace Data {
class DataContainerSelectorAttribute : public SelectorAttribute {
public:
    static constexpr const char* NoDataLabel =
        "Data service is not installed. Module's parameters have to be saved manually.";
    std::vector<std::string> Elements() const override { return {}; }
};
class DataContainerUniqueDataIdentifierSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
    std::vector<std::string> InsertElements() const override { return {}; }
};
class PropertySelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
};
}  // namespace Data

namespace Advertisements {
class BannerSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
};
class InterstitialSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
};
class VideoSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
};
}  // namespace Advertisements

namespace Localization {

// The language a language command switches to.
class LanguageParam : public EventParameterComponent {
public:
    std::string language;
};

class LocalizationCommands {
public:
    // Without a localization service (or a parameter) it writes a warning and does nothing.
    static void SetActiveLanguage(const LanguageParam* langParam);
};

class [[deprecated("Use LocalizationCommands")]] LocaleCommands {
public:
    static void SetActiveLanguage(const LanguageParam* langParam);
};

}  // namespace Localization

}  // namespace Vantorin
