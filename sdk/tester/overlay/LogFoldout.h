#pragma once

#include "platform/core/CancellationToken.h"
#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI::Foldouts {

// A capped list of log lines in a sub-foldout of its own, with a "Clear" button in its title bar. A new
// line briefly lifts the list to full opacity while the branch it was made in is expanded; it sinks back
// on the unscaled clock. The foldout is not placed anywhere: add GetVisualElement() where it belongs.
// The list's lines and counts live with the foldout's elements, so its Clear button keeps working
// whoever holds this object. Main thread.
class LogFoldout : public ILogFoldout {
public:
    static constexpr float MinimumLogOpacity = 0.7f;
    static constexpr float LogFadeSpeed = 0.6f;
    static constexpr const char* LeftArrow = "← ";
    static constexpr const char* RightArrow = "→ ";

    LogFoldout(IElementFactory& fact, const std::string& name, bool startOpen);

    bool LogTimes() const override;
    void SetLogTimes(bool logTimes) override;
    int Capacity() const override;
    void SetCapacity(int capacity) override;
    void Log(const std::string& message) override;
    void Clear() override;
    void LogIncoming(const std::string& message) override { Log(LeftArrow + message); }
    void LogSent(const std::string& message) override { Log(RightArrow + message); }
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override;
    std::shared_ptr<::Engine::UI::FoldoutElement> Foldout() const override;

    struct Lines;  // the list's state, shared with its Clear button

private:
    std::shared_ptr<IElementFactory> factory;
    std::shared_ptr<Lines> lines_;
    FoldoutBranch creatingBranch_;
};

}  // namespace Vantorin::TesterGUI::Foldouts
