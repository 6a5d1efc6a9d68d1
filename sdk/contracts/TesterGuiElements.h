#pragma once

#include "platform/ui/Controls.h"

#include <memory>
#include <string>

// Widgets a panel gets from the element factory besides plain toolkit controls.
namespace Vantorin::TesterGUI::Elements {

class IGetVisualElement {
public:
    virtual ~IGetVisualElement() = default;
    // The element to insert into a layout.
    virtual std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() = 0;
};

// A titled bar filled to a fraction.
class IProgressBar : public IGetVisualElement {
public:
    // Title above the bar, hidden while empty.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // Filled from the right edge, 1 - NormalizedValue wide.
    virtual bool RightToLeft() const = 0;
    virtual void SetRightToLeft(bool rightToLeft) = 0;
    virtual bool IsWarning() const = 0;
    virtual void SetIsWarning(bool isWarning) = 0;
    // NormalizedValue x 100, rounded half to even.
    virtual int Percent() const = 0;
    virtual void SetPercent(int percent) = 0;
    // Clamped to 0 .. 1.
    virtual float NormalizedValue() const = 0;
    virtual void SetNormalizedValue(float value) = 0;
    // Inactive: the whole bar dimmed.
    virtual bool IsActive() const = 0;
    virtual void SetIsActive(bool isActive) = 0;
};

// A labelled box shown in its active style while the value is true.
class IBoolStatusDisplay : public IGetVisualElement {
public:
    virtual bool Value() const = 0;
    virtual void SetValue(bool value) = 0;
};

}  // namespace Vantorin::TesterGUI::Elements

namespace Vantorin::TesterGUI::Foldouts {

// A capped list of log lines in a collapsible section of its own; dropped lines are counted.
class ILogFoldout {
public:
    virtual ~ILogFoldout() = default;
    // Each new line starts with the real time since start ("12.34s"). On by default.
    virtual bool LogTimes() const = 0;
    virtual void SetLogTimes(bool logTimes) = 0;
    // Lines kept (10 by default); takes effect at the next Log.
    virtual int Capacity() const = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void Log(const std::string& message) = 0;
    virtual void Clear() = 0;
    virtual void LogIncoming(const std::string& message) = 0;
    virtual void LogSent(const std::string& message) = 0;
    virtual std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() = 0;
    virtual std::shared_ptr<::Engine::UI::FoldoutElement> Foldout() const = 0;
};

}  // namespace Vantorin::TesterGUI::Foldouts
