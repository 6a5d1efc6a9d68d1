#pragma once

#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>

namespace Vantorin::Advertisements::OpenRtb {

class OpenRtbService;

// The tester panel "Open RTB": per bidding unit the last request's first impression and the last winning
// bid its client holds, each copyable as JSON. Reads only; starts no auction. The copy buttons copy what
// was held when the panel was filled. Main thread.
class OpenRtbTesterGUIFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Open RTB"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

private:
    void RenderSection(TesterGUI::IElementFactory& factory, const std::string& label, const std::string& adUnit);

    std::shared_ptr<OpenRtbService> service;
};

}  // namespace Vantorin::Advertisements::OpenRtb
