#pragma once

#include "platform/android/AndroidBridge.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/privacy/TikTokAppEventsService.h"

#include <memory>
#include <string>

namespace Vantorin::TikTokAppEvents::Android {

// The listener of "com.prellix.tiktokappevents.TikTokAppEventsProxy": the initialisation result
// arrives on the platform thread and is raised on the main thread while this object exists.
class AndroidTikTokEventsProxy {
public:
    static constexpr const char* ListenerInterface = "com.prellix.tiktokappevents.TikTokAppEventsProxy";

    static std::shared_ptr<AndroidTikTokEventsProxy> Create();
    const std::shared_ptr<::Engine::Android::JavaProxy>& Listener() const { return listener_; }

    ::Engine::Event<int, std::string> SDKInitializationFailed;
    ::Engine::Event<> SDKInitializationSucceeded;

private:
    AndroidTikTokEventsProxy() = default;
    std::shared_ptr<::Engine::Android::JavaProxy> listener_;
};

// The app's "com.prellix.tiktokappevents.TikTokEventTracker": custom and standard events.
class TikTokEventTrackerBridge {
public:
    static constexpr const char* JavaClassName = "com.prellix.tiktokappevents.TikTokEventTracker";

    TikTokEventTrackerBridge() : tracker_(JavaClassName) {}
    // Parameters travel as a java.util.HashMap, released after the call; none is null, not an empty map.
    void TrackCustomEvent(const std::string& eventName, const std::string* eventId,
                          const TikTokEventParameters* parameters) const;
    void TrackStandardEvent(const std::string& eventName, const std::string* eventId) const;

private:
    ::Engine::Android::JavaClass tracker_;
};

// TikTok's app events over the app's Android bridge classes, opened when the service is made.
class AndroidTikTokAppEventsService : public TikTokAppEventsService {
public:
    static constexpr const char* SdkManagerJavaClass = "com.prellix.tiktokappevents.TikTokSdkManager";

    AndroidTikTokAppEventsService();
    ~AndroidTikTokAppEventsService() override;

    void TrackCustomEvent(const std::string& eventName) override;
    void TrackCustomEvent(const std::string& eventName, const std::string& eventId) override;
    void TrackCustomEvent(const std::string& eventName, const std::string& eventId,
                          const TikTokEventParameters* parameters) override;
    void TrackStandardEvent(TikTokStandardEventName eventName) override;
    void TrackStandardEvent(TikTokStandardEventName eventName, const std::string& eventId) override;

protected:
    void CreateTikTokConfig(const TikTokConfigData& config) override;
    void DisableTrack() override;
    void Identify(const std::string& userIdentifier) override;
    void InitializeSDKNative() override;
    void Logout() override;
    void StartTrack() override;
    std::string LogName() const override { return "AndroidTikTokAppEventsService"; }

private:
    void OnInitializationSucceeded();
    void OnInitializationFailed(int code, std::string message);
    void UnsubscribeInitialization();
    // Runs a bridge call; a Java failure is logged, never thrown.
    template <class Call>
    void Guarded(const char* operation, Call&& call) const;

    std::shared_ptr<AndroidTikTokEventsProxy> proxy_;
    std::unique_ptr<::Engine::Android::JavaClass> sdkManager_;
    std::unique_ptr<TikTokEventTrackerBridge> eventTracker_;
};

// The tester panel "TikTok App Events": the SDK's state and test events.
class TikTokAppEventsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "TikTok App Events"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::TikTokAppEvents::Android
