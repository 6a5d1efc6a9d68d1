/*
 * Lists the modules with their versions, offers them as clipboard text and, on request, marks each
 * with the status an online check reports. FillContent builds the rows and a shared Fill record;
 * the button starts CheckOnline, which awaits the report and hands its entries one by one to
 * MarkModule. The coroutine keeps only a weak reference to the record while it waits, locks it
 * again after each wait and ends quietly once the record is gone.
 */
#include "sdk/tester/overlay/ModuleInfoFoldout.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/core/Waits.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <cmath>
#include <exception>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
namespace UI = ::Engine::UI;
using Styles::UIStyles;

std::string ModuleInfoFoldout::ReportAddress() {
    if (auto service = Core::GetService<TesterGUIService>())
        return service->ConfigNode()->generalConfiguration.moduleVersionReportAddress;
    // Without the service the address is the default of a fresh configuration.
    return Configuration::GeneralConfiguration{}.moduleVersionReportAddress;
}

void ModuleInfoFoldout::FillContent(IElementFactory& factory) {
    // Replacing the record ends a check still running for the previous content: its weak reference
    // no longer locks.
    fill_ = std::make_shared<Fill>();
    fill_->modules = CoreModuleInfo::ModulesSorted();
    // Shared with the button's handler, which is made before the loop below adds the versions; the
    // handler reads the finished text when pressed.
    auto clipboard = std::make_shared<std::string>("Core Module Versions:\n");
    AddButton(factory, "Copy versions to clipboard", [clipboard] {
        ::Engine::Clipboard::SetText(*clipboard);
        ::Engine::Debug::Log("Module versions Copied to clipboard:\n");
    });
    const std::weak_ptr<Fill> weakFill = fill_;
    auto button = std::make_shared<std::weak_ptr<UI::ButtonElement>>();
    *button =
        AddButton(factory, "Check online for updates", [weakFill] { CheckOnline(weakFill, ReportAddress()).Forget(); });
    fill_->updateButton = *button;

    for (const auto& module : fill_->modules) {
        const std::string version = module.Version().ToString();
        std::string value = module.id + " " + version;
        *clipboard += module.displayName + " : " + version;
        // Only a stream other than "public" is named: id "core", version 1.2.0 and stream "beta"
        // give "core 1.2.0 / beta".
        if (module.subscriptionStream == "public") {
            *clipboard += "\n";
        } else {
            value += " / " + module.subscriptionStream;
            *clipboard += " / " + module.subscriptionStream + "\n";
        }
        // Keyed by module id so that MarkModule can find the row for a report entry.
        fill_->moduleElementDict[module.id] = AddCopiableValue(factory, module.displayName, value);
    }
}

::Engine::Task<> ModuleInfoFoldout::CheckOnline(std::weak_ptr<Fill> weak, std::string baseAddress) {
    auto held = weak.lock();
    if (!held) co_return;
    if (auto button = held->updateButton.lock()) button->text = "Awaiting response....";
    // Copied into the coroutine, as the record may go away during the request.
    const auto modules = held->modules;
    // Holding on through the wait would keep the record alive after its content has been replaced.
    held.reset();

    std::shared_ptr<const std::vector<CoreModuleDataWithStatus>> report;
    bool failed = false;
    try {
        const VersionChecker checker(baseAddress);
        report = co_await checker.CheckModules(modules);
    } catch (const std::exception&) {
        // Only noted here; the record has to be locked again before the button can show the
        // failure.
        failed = true;
    }
    held = weak.lock();
    if (!held) co_return;
    // The button stays visible with the message, so the check can be started again; only a
    // completed run hides it.
    if (failed || !report) {
        if (auto button = held->updateButton.lock())
            button->text = failed ? "Exception while getting response." : "No response";
        if (!failed) Log::Error("No response from installer backend.");
        co_return;
    }
    held.reset();
    for (const auto& entry : *report) {
        held = weak.lock();
        if (!held) co_return;
        try {
            MarkModule(*held, entry);
        } catch (const std::exception& error) {
            Log::Error(std::string("[TesterGUI:ModuleInfoFoldout] Exception when processing module status ") +
                       error.what());
            // A failing entry is logged and skipped, without the pause, and the remaining ones are
            // still marked.
            continue;
        }
        held.reset();
        // One mark after another, so the tester sees them arrive.
        co_await ::Engine::Tasks::WaitRealSeconds(::Engine::Random::Range(5, 20) / 1000.0);
    }
    held = weak.lock();
    if (!held) co_return;
    if (auto button = held->updateButton.lock()) button->style.display = UI::DisplayStyle::None;
}

void ModuleInfoFoldout::MarkModule(Fill& fill, const CoreModuleDataWithStatus& entry) {
    const auto found = fill.moduleElementDict.find(entry.moduleId);
    // A report entry for a module that is not listed is ignored, as is one whose row is gone.
    if (found == fill.moduleElementDict.end()) return;
    const auto box = found->second.lock();
    if (!box) return;
    const auto labels = box->FindAll<UI::Label>();
    // Labels are taken by position: the second is hidden, and the first gets the version text when
    // the status is 0.
    if (labels.size() > 1) labels[1]->style.display = UI::DisplayStyle::None;
    if (entry.status != 0) {
        auto details = std::make_shared<UI::Label>(entry.statusDetails);
        // Statuses 1 and 2 show as a warning, 3 as an error and other non-zero values in the
        // normal colour.
        details->style.color = entry.status == 1 || entry.status == 2 ? UIStyles::warningColor
                               : entry.status == 3                    ? UIStyles::errorColor
                                                                      : UIStyles::normalColor;
        box->Add(details);
        box->style.opacity = 1;
    } else {
        // Status 0 needs no attention, so the row loses its first button, fades and shrinks,
        // leaving the rows with details to stand out.
        if (const auto buttons = box->FindAll<UI::ButtonElement>(); !buttons.empty())
            buttons[0]->style.display = UI::DisplayStyle::None;
        if (!labels.empty()) labels[0]->text += " [" + entry.currentVersion + "] (No known major issues)";
        box->style.opacity = 0.4f;
        box->style.offset[UI::StyleRecord::Left] = UI::Length(0);
        box->style.padding[UI::StyleRecord::Top] = 0;
        box->style.padding[UI::StyleRecord::Bottom] = 0;
        box->style.fontSize = 8;
    }
    // Applies whatever the status, so a dimmed row can carry this line too.
    if (entry.newerPublicVersionsCount >= 1) {
        const double days = (entry.latestNewerPublicVersionReleaseDate - entry.currentVersionReleaseDate).TotalDays();
        // Whole weeks, rounded down: 30 days give 4 and no age is shown, 40 days give 5 and "(5
        // weeks older than newest)" is added.
        const int weeks = static_cast<int>(std::floor(days / 7));
        const std::string count = std::to_string(entry.newerPublicVersionsCount);
        box->Add(std::make_shared<UI::Label>(weeks < 5 ? "Module is " + count + " versions behind"
                                                       : "Module is " + count + " versions behind (" +
                                                             std::to_string(weeks) + " weeks older than newest) "));
    }
}

}  // namespace Vantorin::TesterGUI::Foldouts
