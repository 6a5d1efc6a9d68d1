#pragma once

#include "sdk/contracts/TesterGui.h"

#include <string>

namespace Vantorin::Firebase {

// "Firebase Remote Config": the fetched values (marked where a local override exists), a fetch, and the
// switch of the local overrides for this installation. Every fill subscribes its values section to the
// service's updates for good, so a section of an earlier opening keeps being refreshed while it exists.
class FirebaseRemoteConfigFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    static constexpr const char* RemoteValuesLabel = "Remote Values";

    std::string Name() const override { return "Firebase Remote Config"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

// "FirebaseSDK": sends a test analytics event.
class FirebaseSDKFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "FirebaseSDK"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

// "FirebaseCrashlytics": crashes the app so crash reporting can be checked.
class FirebaseCrashlyticsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "FirebaseCrashlytics"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::Firebase
