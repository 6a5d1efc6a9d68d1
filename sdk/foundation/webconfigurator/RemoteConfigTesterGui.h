#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantorin::WebConfigurator {

class WebConfiguratorService;

// The tester panel's section for the remote configuration: tester mode and a download on demand.
class RemoteConfigTesterGui : public TesterGUI::ITesterGUIFoldout {
public:
    static constexpr const char* DownloadStatusLabel = "Download status: ";
    static constexpr const char* ApplyStatusLabel = "Apply status: ";

    ~RemoteConfigTesterGui() override;

    std::string Name() const override { return "Web Configurator"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

private:
    // Shared with the download callback, which can outlive the section.
    struct Labels {
        std::shared_ptr<::Engine::UI::Label> testerModeStatusLabel;
        std::shared_ptr<::Engine::UI::Label> lastDownloadResultLabel;
        std::shared_ptr<::Engine::UI::Label> lastApplyResultLabel;
        std::optional<bool> lastManualDownloadResult;
        std::optional<bool> lastApplyResult;

        void RenewTesterMode() const;
        void RenewDownload() const;
        void RenewApply() const;
    };

    std::shared_ptr<WebConfiguratorService> webConfiguratorService;
    std::shared_ptr<Labels> labels_ = std::make_shared<Labels>();
    ::Engine::EventToken appliedToken_ = 0;
};

}  // namespace Vantorin::WebConfigurator
