/*
 * Declares the calls a game makes to Facebook and the result types its callbacks receive. Login,
 * Graph API, share and invite calls return nothing themselves: each takes a callback, and the
 * answer arrives as an interface built on IResult, so checks for errors and cancelling read the
 * same for all four. App events are one-way and have no callback. A caller starts the SDK with
 * InitializeSdk and waits for SdkInitialized, or asks IsSdkInitialized, before it logs in or uses
 * a social call.
 */
#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/DateTime.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/services/PluginValue.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Render {
// A forward declaration is enough, since the class appears here just as the target of a shared
// pointer; code that uses the texture must include its full header.
class Texture2D;
}
namespace Engine::Net {
class WebForm;
}

namespace Vantorin::Plugins::Social {
// Passed to the Graph API as the same number.
enum class HttpMethod : std::int32_t { Get = 0, Post = 1, Delete = 2 };
}  // namespace Vantorin::Plugins::Social

namespace Vantorin::Facebook {

// An app event's parameters, in the order given.
using EventParameters = ::Engine::Services::Parameters;
using FacebookDictionary = ::Engine::Services::PluginDictionary;

// Common part of the answers. The specific results inherit it virtually, so a class that
// implements one of them on top of a shared IResult base has a single IResult part and its getters
// stay unambiguous.
class IResult {
public:
    virtual ~IResult() = default;
    virtual const std::string& Error() const = 0;
    // A cancelled request is told apart from a failed one, so check this as well as Error before
    // reading the payload.
    virtual bool Cancelled() const = 0;
    virtual const FacebookDictionary& ResultDictionary() const = 0;
    virtual const std::string& RawResult() const = 0;
    // The text for log lines.
    virtual std::string ToString() const = 0;
};

class ILoginResult : public virtual IResult {
public:
    virtual bool IsLoggedIn() const = 0;
    // An absent optional is not the same as an empty string, so test it before dereferencing. The
    // same holds for the user id and the access token below.
    virtual const std::optional<std::string>& AuthenticationTokenString() const = 0;
    virtual const std::optional<std::string>& UserId() const = 0;
    virtual const std::optional<std::string>& AccessTokenString() const = 0;
    virtual const ::Engine::DateTime& ExpirationTime() const = 0;
    virtual const std::vector<std::string>& Permissions() const = 0;
};

class IGraphApiResult : public virtual IResult {
public:
    virtual const ::Engine::Services::PluginValue::List& ResultList() const = 0;
    // The pointer can be null, so test it first. Copy the pointer itself, not the reference, to
    // keep the texture after the callback.
    virtual const std::shared_ptr<::Engine::Render::Texture2D>& Texture() const = 0;
};

class IShareResult : public virtual IResult {
public:
    virtual const std::string& PostId() const = 0;
};

class IInviteResult : public virtual IResult {
public:
    virtual const std::string& RequestId() const = 0;
    virtual const std::vector<std::string>& Recipients() const = 0;
};

// Facebook's app events, login, Graph API, sharing and invites, with the consents its SDK needs. App
// events that come before the SDK is ready wait in a queue and go out right after it initialised;
// login and social calls made too early warn and never call back. Main thread.
class IFacebookService : public virtual ICoreService {
public:
    virtual ::Engine::Event<>& SdkInitialized() = 0;
    // A Facebook view is about to cover the game, and has closed again.
    virtual ::Engine::Event<>& ViewWillShow() = 0;
    virtual ::Engine::Event<>& ViewClosed() = 0;

    virtual bool IsSdkInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void InitializeSdk() = 0;

    // The result comes by const reference, which gives the callback no ownership: copy out the
    // token or the permissions if they are needed after it returns.
    virtual void FacebookLogin(const std::vector<std::string>& permissions,
                               std::function<void(const ILoginResult&)> callback) = 0;
    virtual void FacebookLogin(const std::vector<std::string>& permissions, bool readPermission,
                               std::function<void(const ILoginResult&)> callback) = 0;
    virtual void FacebookLogout() = 0;

    virtual void LogEvent(const std::string& logEventName) = 0;
    // Both extras can be left out: LogEvent(name, 2.5f, std::nullopt) gives a value without
    // parameters. For the value, std::nullopt means none, while 0.0f is a real value.
    virtual void LogEvent(const std::string& logEventName, std::optional<float> valueToSum,
                          const std::optional<EventParameters>& parameters) = 0;
    virtual void LogLevelEvent(int level) = 0;
    virtual void LogCompletedTutorial(const std::string& contentId, bool success) = 0;
    virtual void LogSpentCreditsEvent(const std::string& contentId, const std::string& contentType,
                                      float totalValue) = 0;

    virtual void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                              std::function<void(const IGraphApiResult&)> callback) = 0;
    virtual void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                              const ::Engine::Net::WebForm& formData,
                              std::function<void(const IGraphApiResult&)> callback) = 0;
    // A std::map has one value per key and is sorted by key, so repeated field names or a chosen
    // field order cannot be expressed with this overload.
    virtual void GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                              const std::map<std::string, std::string>& formData,
                              std::function<void(const IGraphApiResult&)> callback) = 0;
    virtual void ShareLink(const std::string& link, std::function<void(const IShareResult&)> callback) = 0;
    virtual void Invite(const std::string& message, std::function<void(const IInviteResult&)> callback) = 0;
};

// Permission names for login requests.
namespace FacebookLoginPermissions {
// The constants convert to std::string, so a list such as {Email, UserFriends} can be passed
// directly as FacebookLogin's permissions. The spelling is Facebook's, so it must not be changed.
inline constexpr const char* Email = "email";
inline constexpr const char* GamingProfile = "gaming_profile";
inline constexpr const char* GamingUserPicture = "gaming_user_picture";
inline constexpr const char* PublicProfile = "public_profile";
inline constexpr const char* UserAgeRange = "user_age_range";
inline constexpr const char* UserBirthday = "user_birthday";
inline constexpr const char* UserFriends = "user_friends";
inline constexpr const char* UserGender = "user_gender";
inline constexpr const char* UserHometown = "user_hometown";
inline constexpr const char* UserLink = "user_link";
inline constexpr const char* UserLocation = "user_location";
inline constexpr const char* UserMessengerContact = "user_messenger_contact";
}  // namespace FacebookLoginPermissions

}  // namespace Vantorin::Facebook
