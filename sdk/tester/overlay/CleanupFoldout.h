#pragma once

#include "sdk/contracts/TesterGui.h"

#include <string>

namespace Vantorin::TesterGUI::Foldouts {

// "Cleanup": wipes stored data, crashes the app for the crash reporter, quits, restarts the SDK.
class CleanupFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Cleanup"; }
    void FillContent(IElementFactory& factory) override;

    // Deletes the folder and everything in it; the result line to show, the error when it failed.
    static std::string ClearFolder(const std::string& path);
    // Raises a test exception on the app's main Android thread, as an uncaught one.
    static void CrashTest();
};

}  // namespace Vantorin::TesterGUI::Foldouts
