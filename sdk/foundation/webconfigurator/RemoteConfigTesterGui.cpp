/*
 * Builds a tester panel section with a tester mode switch, a download button and two result lines.
 * FillContent creates the labels and subscribes to the service's ConfigDiffApplied event; the
 * button and event callbacks then write results into the shared label state and redraw from it.
 * The callbacks hold that state rather than the section itself, and the event subscription is
 * removed both on a refill and on destruction.
 */
#include "sdk/foundation/webconfigurator/RemoteConfigTesterGui.h"

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/webconfigurator/TesterModeController.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"

namespace Vantorin::WebConfigurator {

namespace {

std::string TimeNow() { return ::Engine::DateTime::Now().ToString("T", ::Engine::CultureInfo::CurrentCulture()); }

// An unset result reads Unknown and carries no time, while true and false get the time at which
// the text is built.
std::string StatusText(const char* prefix, const std::optional<bool>& result) {
    std::string text = std::string(prefix) + ": ";
    if (!result) return text + "Unknown";
    return text + (*result ? "Success" : "Failure") + " (" + TimeNow() + ")";
}

}  // namespace

RemoteConfigTesterGui::~RemoteConfigTesterGui() {
    if (webConfiguratorService) webConfiguratorService->ConfigDiffApplied.Remove(appliedToken_);
}

void RemoteConfigTesterGui::Labels::RenewTesterMode() const {
    if (testerModeStatusLabel)
        testerModeStatusLabel->text =
            std::string("Tester Mode Status: ") + (TesterModeController::IsTesterModeEnabled() ? "On" : "Off");
}
void RemoteConfigTesterGui::Labels::RenewDownload() const {
    if (lastDownloadResultLabel)
        lastDownloadResultLabel->text = StatusText(DownloadStatusLabel, lastManualDownloadResult);
}
void RemoteConfigTesterGui::Labels::RenewApply() const {
    if (lastApplyResultLabel) lastApplyResultLabel->text = StatusText(ApplyStatusLabel, lastApplyResult);
}

void RemoteConfigTesterGui::FillContent(TesterGUI::IElementFactory& factory) {
    using namespace TesterGUI::ElementFactoryExtensions;
    // The token belongs to the old service's event, so it is removed before the pointer is
    // replaced; otherwise each refill would leave one more handler behind.
    if (webConfiguratorService) webConfiguratorService->ConfigDiffApplied.Remove(appliedToken_);
    appliedToken_ = 0;
    webConfiguratorService = Core::GetService<WebConfiguratorService>();
    const auto state = labels_;
    if (webConfiguratorService) {
        appliedToken_ = webConfiguratorService->ConfigDiffApplied.Add([state] {
            state->lastApplyResult = true;
            state->RenewApply();
        });
    }
    state->testerModeStatusLabel = AddLabel(factory, "");
    state->RenewTesterMode();
    AddButton(factory, "Toggle Tester Mode", [state] {
        TesterModeController::SetIsTesterModeEnabled(!TesterModeController::IsTesterModeEnabled());
        state->RenewTesterMode();
    });
    // Weak, so the button does not keep the service alive.
    std::weak_ptr<WebConfiguratorService> service = webConfiguratorService;
    AddButton(factory, "Download remote config", [state, service] {
        // The label is added after this button, so it is looked up at the click and not captured
        // when the button is made.
        if (state->lastDownloadResultLabel)
            state->lastDownloadResultLabel->text =
                std::string(DownloadStatusLabel) + ": " + "Downloading... (Started " + TimeNow() + ")";
        const auto webConfigurator = service.lock();
        if (!webConfigurator) return;
        webConfigurator->DownloadConfigDiff([state](bool success, std::string) {
            state->lastManualDownloadResult = success;
            state->RenewDownload();
        });
    });
    state->lastDownloadResultLabel = AddLabel(factory, "");
    // The last result lives in the shared state, so a section filled again shows it instead of
    // Unknown.
    state->RenewDownload();
    state->lastApplyResultLabel = AddLabel(factory, "");
    state->RenewApply();
}

}  // namespace Vantorin::WebConfigurator
