#pragma once

#include "platform/core/Task.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/tester/overlay/VersionChecker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI::Foldouts {

// "Core Module Versions": the SDK modules built into the app with their versions and streams, a copy of
// the list for the clipboard, and a check against the module version report that marks each module's
// box. The check holds the fill's boxes weakly: a fill left behind by a later opening is not touched.
class ModuleInfoFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Core Module Versions"; }
    void FillContent(IElementFactory& factory) override;

    // What one fill made, shared with its running check.
    struct Fill {
        std::vector<CoreModuleData> modules;
        // Module id -> its value box; a later module with the same id replaces an earlier one.
        std::map<std::string, std::weak_ptr<::Engine::UI::VisualElement>> moduleElementDict;
        std::weak_ptr<::Engine::UI::ButtonElement> updateButton;
    };
    const std::shared_ptr<Fill>& LastFill() const { return fill_; }

    // The report's base address, from the overlay's configuration.
    static std::string ReportAddress();

private:
    static ::Engine::Task<> CheckOnline(std::weak_ptr<Fill> weak, std::string baseAddress);
    static void MarkModule(Fill& fill, const CoreModuleDataWithStatus& entry);

    std::shared_ptr<Fill> fill_;
};

}  // namespace Vantorin::TesterGUI::Foldouts
