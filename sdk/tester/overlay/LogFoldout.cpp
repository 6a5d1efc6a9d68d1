/*
 * Keeps a capped list of log lines inside a foldout whose title shows the running count. Log
 * appends a line, trims the oldest, updates the "lines removed" label and title, then restarts the
 * highlight fade. The state sits in a shared Lines record that both the LogFoldout and the Clear
 * button's handler hold, so either can outlive the other. The record refers to the foldout weakly,
 * and logging or clearing does nothing once the foldout is gone.
 */
#include "sdk/tester/overlay/LogFoldout.h"

#include "platform/core/Time.h"
#include "platform/runtime/Number.h"
#include "platform/ui/ElementScheduler.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <algorithm>
#include <exception>

namespace Vantorin::TesterGUI::Foldouts {

namespace UI = ::Engine::UI;
using Styles::UIStyles;

// The foldout holds the button, and the button's handler holds this record; a strong root here
// would close that ring and keep all three alive.
struct LogFoldout::Lines {
    std::string headerFormat;  // the title with "{0}" where the count goes
    std::weak_ptr<UI::FoldoutElement> root;
    int logCount = 0;
    int removedCount = 0;
    std::shared_ptr<UI::Label> statusLabel;
    std::shared_ptr<::Engine::CancellationTokenSource> cts = std::make_shared<::Engine::CancellationTokenSource>();
    bool LogTimes = true;
    int Capacity = 10;
    std::weak_ptr<UI::ButtonElement> clearButton;  // the button holds this state, not the other way

    std::string Title() const {
        // The last "{0}" is the count's place; the name before it is taken as it is.
        std::string title = headerFormat;
        // Searching from the end lets a name contain "{0}" itself: "Net {0}" with 5 lines becomes
        // "Net {0} (5)". The format must hold the placeholder, or replace throws; the constructor
        // sees to that.
        title.replace(title.rfind("{0}"), 3, std::to_string(logCount));
        return title;
    }
    void Clear() {
        const auto shown = root.lock();
        if (!shown) return;
        shown->Clear();
        // The label has just been removed with the lines. Keeping the pointer would make Log take
        // the first new line for the label and never trim it.
        statusLabel.reset();
        logCount = removedCount = 0;
        shown->SetText(Title());
    }
};

namespace {

std::shared_ptr<UI::Label> MessageLabel(const std::string& message) {
    auto label = std::make_shared<UI::Label>(message);
    label->AddToClassList(UIStyles::logLabel);
    return label;
}

std::shared_ptr<UI::VisualElement> LineOf(const std::string& message, bool withTime) {
    if (!withTime) {
        auto label = MessageLabel(message);
        label->AddToClassList(UIStyles::logRow);
        return label;
    }
    auto row = std::make_shared<UI::VisualElement>();
    row->style.flexDirection = UI::FlexDirection::Row;
    row->AddToClassList(UIStyles::logRow);
    auto time =
        std::make_shared<UI::Label>(::Engine::Number::ToString(::Engine::Time::realtimeSinceStartup(), "F2") + "s");
    time->style.fontSize = 9;
    time->style.width = UI::Length(40);
    row->Add(time);
    row->Add(MessageLabel(message));
    return row;
}

// Full opacity now, then down by the unscaled frame time each tick until the resting opacity.
void StartHighlight(const std::shared_ptr<UI::FoldoutElement>& root, const ::Engine::CancellationToken& token) {
    // Shared because the step and the stop condition are separate closures that must see the same
    // value. At 0.6 per second the way from 1 to 0.7 takes half a second.
    auto x = std::make_shared<float>(1.0f);
    std::weak_ptr<UI::FoldoutElement> weakRoot = root;
    auto step = [weakRoot, x] {
        if (auto shown = weakRoot.lock()) shown->style.opacity = *x;
        *x -= ::Engine::Time::unscaledDeltaTime() * LogFoldout::LogFadeSpeed;
    };
    // Runs once right away, so the lift does not wait for the scheduler's first tick.
    step();
    root->schedule().Until(
        step, [token, x] { return token.IsCancellationRequested() || *x <= LogFoldout::MinimumLogOpacity; });
}

}  // namespace

LogFoldout::LogFoldout(IElementFactory& fact, const std::string& name, bool startOpen)
    : lines_(std::make_shared<Lines>()), creatingBranch_(fact) {
    // Comes first, since Title() below needs the format.
    lines_->headerFormat = name.empty() ? std::string("Logs ({0})") : name + " ({0})";
    factory = fact.GetSubFactory(lines_->Title());
    const auto root = factory->Foldout();
    root->contentContainer().AddToClassList(UIStyles::logContent);
    root->SetValueWithoutNotify(startOpen);
    root->style.opacity = MinimumLogOpacity;
    lines_->root = root;

    auto clearButton = std::make_shared<UI::ButtonElement>("Clear");
    clearButton->style.height = UI::Length(22);
    // Captures the record, not this object, which may be gone when the button is pressed.
    clearButton->clicked.Add([state = lines_] { state->Clear(); });
    lines_->clearButton = clearButton;
    root->titleBar().Add(clearButton);
    // Sets counts and title to their starting state; works only once root is assigned.
    lines_->Clear();
}

bool LogFoldout::LogTimes() const { return lines_->LogTimes; }
void LogFoldout::SetLogTimes(bool logTimes) { lines_->LogTimes = logTimes; }
int LogFoldout::Capacity() const { return lines_->Capacity; }
// Takes effect with the next Log call; lines already shown are not trimmed here.
void LogFoldout::SetCapacity(int capacity) { lines_->Capacity = capacity; }

void LogFoldout::Clear() { lines_->Clear(); }

void LogFoldout::Log(const std::string& message) {
    try {
        auto& state = *lines_;
        const auto root = state.root.lock();
        if (!root) return;
        // Counts every line since the last Clear, dropped ones included. With a capacity of 10,
        // twelve messages give the title count 12 and "2 lines removed".
        ++state.logCount;
        root->Add(LineOf(message, state.LogTimes));

        // A capacity below 0 keeps no line, as 0 does; stop once nothing is left to drop.
        const int firstLine = state.statusLabel ? 1 : 0;
        while (root->childCount() > firstLine && root->childCount() > std::max(state.Capacity, 0) + firstLine) {
            root->RemoveAt(firstLine);
            ++state.removedCount;
        }

        if (state.removedCount > 0) {
            if (!state.statusLabel) {
                state.statusLabel = std::make_shared<UI::Label>();
                state.statusLabel->style.margin[UI::StyleRecord::Top] = 0;
                state.statusLabel->style.margin[UI::StyleRecord::Bottom] = 0;
                state.statusLabel->style.fontSize = 9;
                state.statusLabel->style.italic = true;
                root->Insert(0, state.statusLabel);
            }
            state.statusLabel->text = "<color=#888888>" + std::to_string(state.removedCount) + " lines removed</color>";
        } else if (state.statusLabel) {
            root->Remove(*state.statusLabel);
            state.statusLabel.reset();
        }
        root->SetText(state.Title());

        // Stops the fade of the previous line, or two fades would set the opacity in turn. A
        // cancelled source stays cancelled, hence the new one.
        state.cts->Cancel();
        state.cts = std::make_shared<::Engine::CancellationTokenSource>();
        // Asks about the branch the list was made in, not the list's own foldout.
        if (creatingBranch_.IsExpanded()) StartHighlight(root, state.cts->Token());
    } catch (const std::exception&) {
        // The list stays as far as it got.
    }
}

// Null once the foldout no longer exists.
std::shared_ptr<UI::VisualElement> LogFoldout::GetVisualElement() { return lines_->root.lock(); }

std::shared_ptr<UI::FoldoutElement> LogFoldout::Foldout() const { return factory->Foldout(); }

}  // namespace Vantorin::TesterGUI::Foldouts
