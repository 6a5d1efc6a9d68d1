/*
 * Shows each ad kind's controller on screen and lets a tester drive it. A click on Show() or
 * Prepare() is written to the panel's log, goes to the controller found through the ads service,
 * and returns as a callback that adds a second log line. The panel title follows the controller's
 * state event, while the status block polls the controller and its providers on a timer. All three
 * classes must be owned by a shared_ptr before their Build runs, because the callbacks made there
 * take weak_from_this; Create and the first GetVisualElement call keep that order.
 */
#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Time.h"
#include "platform/runtime/Number.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ElementScheduler.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdState.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdUnitController.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// The ads module's tester panels: one panel per ad kind under "Advertisements Tester", the status block
// of a kind's controller and its providers, and a log list bound to a controller's events. Elements hold
// their panels weakly and the panels hold their controller weakly, so a panel, an element or a
// controller may go first. Main thread.
namespace Vantorin::Advertisements {

class AdvertisementsFoldout;

// The ads panels' contract: the element that shows them.
class IVisualElement {
public:
    // Lets a panel be destroyed through this interface, so its own destructor still removes the
    // state subscription.
    virtual ~IVisualElement() = default;
    virtual std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() = 0;
};

namespace TesterPanels {

using Element = std::shared_ptr<::Engine::UI::VisualElement>;
using Foldout = std::shared_ptr<::Engine::UI::FoldoutElement>;

// The kind's controller when the ads service has one of the generic kind; none otherwise.
template <class T>
std::shared_ptr<AdUnitController<T>> FindController() {
    const auto service = Core::GetService<IAdvertisementsService>();
    if (!service) return nullptr;
    // The cast gives null both when the service returns nothing and when its controller is of
    // another class, so callers test one result.
    return std::dynamic_pointer_cast<AdUnitController<T>>(service->template GetAdUnitController<T>());
}

// "(t=12.34s)": real time since the app started.
std::string TimeText();
std::string RemoveAll(std::string text, std::string_view part);
// "IRewardedAdResult" gives "Rewarded": every "Result" and "Ad" removed, then a leading "I".
std::string AdUnitNameOf(const std::string& resultTypeName);
std::string TrueFalse(bool value);
// From now on the foldout's expanded flag is copied into `update`.
void TieToFoldout(const Foldout& foldout, const std::shared_ptr<bool>& update);
// The record's own text form; empty for a record of another implementation.
std::string ResultText(const IAdResult& result);
// The log line of a finished show, in the form of the controller log list.
template <class T>
std::string FinishedLine(const T& result) {
    // The provider type may be null, for which the line ends in "null".
    const std::string provider = result.ProviderType() ? result.ProviderType()->Name() : std::string("null");
    // Chosen at compile time, so a kind whose result has no WasRewarded still compiles; a rewarded
    // ad adds one more field to the line.
    if constexpr (std::is_base_of_v<IRewardedAdResult, T>)
        return "Finished Success:" + TrueFalse(result.WasSuccess()) + " Rewarded:" + TrueFalse(result.WasRewarded()) +
               " Clicked:" + TrueFalse(result.WasClicked()) + " \n" + provider;
    else
        return "Finished Success:" + TrueFalse(result.WasSuccess()) + " Clicked:" + TrueFalse(result.WasClicked()) +
               "  \n" + provider;
}

}  // namespace TesterPanels

// The status of a kind's controller: its active provider, readiness and state, and for every provider
// its own state with buttons that prepare or show that provider directly ("testergui"). Refreshed every
// 100 ms while its foldout is open.
template <class T>
class AdUnitControllerStatus : public std::enable_shared_from_this<AdUnitControllerStatus<T>> {
public:
    static constexpr int statusRefreshTime = 100;
    static constexpr float LabelOpacity = 0.7f;
    // Differs from the panel's "default", so calls made directly on a provider can be told from
    // those made through the controller.
    static constexpr const char* placement = "testergui";
    static ::Engine::Color SelectedProviderColor() { return {0.6f, 0.3f, 0.7f, 0.8f}; }

    // Builds the block at once.
    static std::shared_ptr<AdUnitControllerStatus> Create(TesterGUI::IElementFactory& factory,
                                                          const TesterPanels::Foldout& parent, bool startOpen) {
        // The constructor is private and Build is separate: inside a constructor weak_from_this
        // would still be empty and the timer would never refresh anything.
        auto status = std::shared_ptr<AdUnitControllerStatus>(new AdUnitControllerStatus());
        status->Build(factory, parent, startOpen);
        return status;
    }

    TesterPanels::Element GetVisualElement() const { return content; }
    // A controller that has gone away counts as not ready.
    bool IsReady() const {
        const auto c = controller.lock();
        return c && c->IsReady();
    }
    // The flag starts at true whatever the foldout's present state and follows only later changes.
    // Each call adds another handler and none is removed, so with two foldouts the latest change
    // wins.
    void AttachToFoldoutWIthUpdates(const TesterPanels::Foldout& foldout) {
        *update = true;
        TesterPanels::TieToFoldout(foldout, update);
    }
    const std::string& AdUnitName() const { return adUnitName; }

private:
    AdUnitControllerStatus() = default;

    // Shortens a class name to its distinctive part: with the unit name "Banner",
    // "DummyBannerProvider" becomes "DummyBanner" and then "Dummy".
    std::string ProviderName(const std::string& className) const {
        return TesterPanels::RemoveAll(TesterPanels::RemoveAll(className, "Provider"), adUnitName);
    }

    std::string TitleText() const {
        return "Controller Status " + adUnitName + " " + std::string(IsReady() ? " Ready" : "");
    }

    void Build(TesterGUI::IElementFactory& parentFactory, const TesterPanels::Foldout& parent, bool startOpen) {
        namespace UI = ::Engine::UI;
        using namespace TesterGUI::ElementFactoryExtensions;
        // The name and the controller come first because TitleText reads both, the latter through
        // IsReady.
        adUnitName = TesterPanels::AdUnitNameOf(ResultTypeName<T>());
        const auto found = TesterPanels::FindController<T>();
        controller = found;
        content = parentFactory.GetSubFoldout(TitleText());
        content->SetValueWithoutNotify(startOpen);
        // A null parent leaves update at its initial true, so refreshing depends on the block's
        // own foldout alone.
        if (parent) AttachToFoldoutWIthUpdates(parent);
        factory = parentFactory.GetFactory(content);
        controllerStatusLabel_ = AddLabel(*factory, "Controller status:");
        if (found) {
            // The rows are built once from the providers present now; Refresh does not add or drop
            // rows.
            for (const auto& provider : found->Providers()) {
                if (!provider) continue;
                const std::string className = ClassNameOf(provider.get());
                auto name = factory->GetLabel(ProviderName(className));
                // Three quarters of the row, as a right margin of a quarter would leave.
                name->style.width = UI::Length::Percent(75);
                name->style.margin[UI::StyleRecord::Left] = -2;
                name->style.opacity = LabelOpacity;
                // Keyed by class name so that Refresh can find the active provider's label and
                // colour it.
                providerStatusLabels[className] = name;

                auto row = std::make_shared<UI::VisualElement>();
                row->style.flexDirection = UI::FlexDirection::Row;
                row->style.height = UI::Length(20);
                // Buttons and timer hold the provider weakly: the panel must not keep a provider
                // alive, and a click after it has gone does nothing.
                std::weak_ptr<IAdUnitProvider<T>> weakProvider = provider;
                auto prepare = factory->GetButton("Prepare", [weakProvider] {
                    if (const auto p = weakProvider.lock()) p->Prepare(placement);
                });
                auto show = factory->GetButton("Show", [weakProvider] {
                    if (const auto p = weakProvider.lock()) p->Show(placement);
                });
                for (const auto& button : {prepare, show}) {
                    button->style.width = UI::Length::Percent(47);
                    button->style.height = UI::Length(20);
                }
                auto spacer = std::make_shared<UI::VisualElement>();
                spacer->style.width = UI::Length(5);
                row->Add(prepare);
                row->Add(spacer);
                row->Add(show);

                factory->Add(name);
                factory->Add(row);
                auto state = AddLabel(*factory, "Status: ");
                state->style.padding[UI::StyleRecord::Bottom] = 30;
                // Each provider has a poll of its own. It skips the work while the block is
                // closed, so the text can be out of date until the first tick after opening.
                ExecuteEvery(
                    *factory,
                    [weakProvider, weakState = std::weak_ptr(state), weakContent = std::weak_ptr(content)] {
                        const auto p = weakProvider.lock();
                        const auto label = weakState.lock();
                        const auto shown = weakContent.lock();
                        if (!p || !label || !shown || !shown->value()) return;
                        label->text = "   Status: [" + ToString(p->State()) +
                                      "]\n   [Ready:" + TesterPanels::TrueFalse(p->IsReady()) + "]";
                    },
                    statusRefreshTime);
            }
        }
        // Registered even without a controller, so the block then reports that no provider is
        // active.
        ExecuteEvery(
            *factory,
            [weak = this->weak_from_this()] {
                if (const auto self = weak.lock()) self->Refresh();
            },
            statusRefreshTime);
        // Takes effect only with startOpen true; a closed block keeps the text "Controller
        // status:" until it is opened and the next tick comes.
        Refresh();
    }

    void Refresh() {
        if (!content || !content->value() || !*update) return;
        content->SetText(TitleText());
        // Every label goes back to a fully transparent background first, so a provider that is no
        // longer active loses its highlight.
        for (auto& [className, label] : providerStatusLabels)
            label->style.backgroundColor = ::Engine::Color(1, 0, 0, 0);
        // Locked once and held, so readiness and state come from one controller that cannot vanish
        // midway.
        const auto c = controller.lock();
        const auto current = c ? c->CurrentProvider() : nullptr;
        if (current) {
            const std::string className = ClassNameOf(current.get());
            controllerStatusLabel_->text =
                "Active provider: [" +
                TesterPanels::RemoveAll(TesterPanels::RemoveAll(className, adUnitName), "Provider") +
                "]\n[Ready:" + TesterPanels::TrueFalse(c->IsReady()) + "] [State:" + ToString(c->State()) + "]";
            // A provider added after Build has no label; then only the text above names it.
            if (const auto it = providerStatusLabels.find(className); it != providerStatusLabels.end())
                it->second->style.backgroundColor = SelectedProviderColor();
        } else {
            // AdState::Default is shown when the controller itself has gone.
            controllerStatusLabel_->text =
                "No active provider: [Null] [State:" + ToString(c ? c->State() : AdState::Default) + "]";
        }
    }

    TesterPanels::Foldout content;
    std::shared_ptr<TesterGUI::IElementFactory> factory;
    std::string adUnitName;
    std::map<std::string, std::shared_ptr<::Engine::UI::Label>> providerStatusLabels;
    std::shared_ptr<::Engine::UI::Label> controllerStatusLabel_;
    std::weak_ptr<AdUnitController<T>> controller;
    // Shared only so that TieToFoldout's handler can watch it weakly: a parent foldout that
    // outlives this block then finds nothing to write to.
    std::shared_ptr<bool> update = std::make_shared<bool>(true);
};

// The panel of one ad kind: "Show()" and "Prepare()" (and for the banner "Hide()" and "Destroy()") on the
// kind's controller with the placement "default", every call and callback in its log list, "Ready" in
// its title while the controller is ready, and the status block below.
template <class T>
class AdvertisementsControllerFoldout : public IVisualElement,
                                        public std::enable_shared_from_this<AdvertisementsControllerFoldout<T>> {
public:
    static constexpr const char* placement = "default";

    // The source's factory is the parent of the panel's; a missing controller is logged here.
    AdvertisementsControllerFoldout(std::shared_ptr<TesterGUI::IElementFactory> sourceFactory, std::string nameString)
        : nameString(std::move(nameString)), sourceFactory_(std::move(sourceFactory)) {
        // This only logs: GetVisualElement looks again, so a controller that appears later is
        // still picked up.
        if (!TesterPanels::FindController<T>())
            Log::ErrorFormat("[{0}:{1}] Controller was not returned", ClassNameOf(this), ResultTypeName<T>());
    }
    ~AdvertisementsControllerFoldout() override {
        // An unbuilt panel has an empty weak pointer here and removes nothing.
        if (const auto c = controller.lock()) c->StateChanged().Remove(stateChanged_);
    }

    // Builds the panel at the first call; later calls give the same foldout.
    TesterPanels::Element GetVisualElement() override {
        if (foldout) return foldout;
        if (!sourceFactory_) {
            Log::Error("no source IElementFactory");
            return nullptr;
        }
        const auto found = TesterPanels::FindController<T>();
        // Nothing is stored on this exit, so the next call tries again.
        if (!found) return nullptr;
        Build(found);
        return foldout;
    }

    const std::string& NameString() const { return nameString; }
    const std::shared_ptr<TesterGUI::Foldouts::ILogFoldout>& LogPanel() const { return logPanel; }
    const std::shared_ptr<AdUnitControllerStatus<T>>& Status() const { return status_; }

private:
    void Build(const std::shared_ptr<AdUnitController<T>>& found) {
        using namespace TesterGUI::ElementFactoryExtensions;
        controller = found;
        factory = sourceFactory_->GetSubFactory(nameString);
        foldout = factory->Foldout();
        // Made before the buttons, since every click handler writes to logPanel without testing
        // it.
        logPanel = AddLogFoldout(*factory, "Logs");

        // Stays false when the node is missing. A unit without a record gets a new default record
        // from GetConfigForAdUnit, so the panel then shows that record's default.
        bool autoPrepare = false;
        const auto node = AdvertisementsExtensions::ConfigNode();
        if (!node) {
            Log::ErrorFormat("[{0}:{1}] Config node was not returned", ClassNameOf(this), ResultTypeName<T>());
        } else if (const auto unit = node->template GetConfigForAdUnit<T>(); !unit) {
            Log::ErrorFormat("[{0}:{1}] Ad unit config was not returned", ClassNameOf(this), ResultTypeName<T>());
        } else {
            autoPrepare = unit->autoPrepare;
        }

        const auto weak = this->weak_from_this();
        AddButton(*factory, "Show()", [weak] {
            if (const auto self = weak.lock()) self->ShowClicked();
        });
        auto prepare = AddButton(*factory, "Prepare()", [weak] {
            if (const auto self = weak.lock()) self->PrepareClicked();
        });
        // Dimmed as a hint only; the button stays clickable.
        if (autoPrepare) prepare->style.opacity = 0.8f;
        AddLabel(*factory, std::string("Auto prepare: ") + (autoPrepare ? "Enabled" : "Disabled"));
        // The panel's name, not T, decides on the extra buttons, so a banner panel must be named
        // exactly "Banner" to have them.
        if (nameString == "Banner") {
            AddLabel(*factory, "Hide:");
            AddButton(*factory, "Hide()", [weak] {
                if (const auto self = weak.lock()) self->HideClicked();
            });
            AddButton(*factory, "Destroy()", [weak] {
                if (const auto self = weak.lock()) self->DestroyClicked();
            });
        }
        // Below the buttons and labels.
        factory->Add(logPanel->GetVisualElement());

        // Must exist before the first onState call, because the title takes its readiness from the
        // status block.
        status_ = AdUnitControllerStatus<T>::Create(*factory, foldout, false);
        const auto onState = [weak](AdState) {
            if (const auto self = weak.lock()) self->UpdateTitle();
        };
        stateChanged_ = found->StateChanged().Add(onState);
        // Writes the first title by hand; the handler ignores the state it is given, so the value
        // passed has no effect.
        onState(AdState::Default);
        factory->Add(status_->GetVisualElement());
    }

    // Gives "Banner Ready" or, when not ready, "Banner " with the trailing space.
    void UpdateTitle() { factory->SetText(nameString + " " + (status_ && status_->IsReady() ? "Ready" : "")); }

    void ShowClicked() {
        // Logged before the call, so the line stays above a callback that comes back at once, and
        // appears even when the controller has gone.
        logPanel->LogSent(std::string("Called: Show(OnShowResult,\"") + placement + "\");");
        const auto c = controller.lock();
        if (!c) return;
        // The local pointer keeps the controller alive during the call, while the callback holds
        // the panel weakly, so a result that arrives after the panel has gone is dropped.
        c->Show(
            [weak = this->weak_from_this()](const T& result) {
                if (const auto self = weak.lock()) self->OnShowResult(result);
            },
            placement);
    }

    void PrepareClicked() {
        logPanel->LogSent(std::string("Called: .Prepare(OnPrepare,\"") + placement + "\");");
        const auto c = controller.lock();
        if (!c) return;
        c->Prepare(
            [weak = this->weak_from_this()](bool ready) {
                if (const auto self = weak.lock())
                    self->logPanel->LogIncoming("PrepareResult Callback for " + self->nameString + " Ready : " +
                                                TesterPanels::TrueFalse(ready) + " " + TesterPanels::TimeText());
            },
            placement);
    }

    void HideClicked() {
        logPanel->LogSent("Called: Hide();");
        // The cast gives null for a controller without the banner interface as well as for one
        // that has gone; the click then leaves only its log line.
        if (const auto banner = std::dynamic_pointer_cast<IBannerController>(controller.lock())) banner->Hide();
    }

    void DestroyClicked() {
        logPanel->LogSent("Called: Destroy()");
        if (const auto banner = std::dynamic_pointer_cast<IBannerController>(controller.lock())) banner->Destroy();
    }

    void OnShowResult(const T& result) {
        if constexpr (std::is_base_of_v<IRewardedAdResult, T>)
            logPanel->LogIncoming("ShowResult Callback: " + nameString +
                                  " WasRewarded:" + TesterPanels::TrueFalse(result.WasRewarded()) +
                                  " Result: " + TesterPanels::ResultText(result) + " " + TesterPanels::TimeText());
        else
            logPanel->LogIncoming("ShowResult Callback for " + nameString +
                                  " Result: " + TesterPanels::ResultText(result) + " " + TesterPanels::TimeText());
    }

    std::string nameString;
    std::shared_ptr<TesterGUI::IElementFactory> sourceFactory_;
    std::shared_ptr<TesterGUI::IElementFactory> factory;
    TesterPanels::Foldout foldout;
    std::shared_ptr<TesterGUI::Foldouts::ILogFoldout> logPanel;
    std::shared_ptr<AdUnitControllerStatus<T>> status_;
    std::weak_ptr<AdUnitController<T>> controller;
    ::Engine::EventToken stateChanged_ = 0;
};

// A log list bound to a controller's events, with time stamps and a brief highlight on every new line;
// it keeps every line. Part of the ads tester toolkit: no panel makes one.
template <class T>
class AdUnitControllerLogFoldout : public std::enable_shared_from_this<AdUnitControllerLogFoldout<T>> {
public:
    static constexpr const char* headerFormat = "Logs ({0})";
    static constexpr float MinimumLogOpacity = 0.7f;
    static constexpr float LogFadeSpeed = 0.6f;
    static constexpr const char* LeftArrow = "← ";
    static constexpr const char* RightArrow = "→ ";

    static std::shared_ptr<AdUnitControllerLogFoldout> Create(TesterGUI::IElementFactory& fact,
                                                              const TesterPanels::Foldout& parent, bool startOpen) {
        auto list = std::shared_ptr<AdUnitControllerLogFoldout>(new AdUnitControllerLogFoldout());
        list->Build(fact, parent, startOpen);
        return list;
    }
    ~AdUnitControllerLogFoldout() {
        const auto c = controller.lock();
        // Also the way out when Build found no controller and made no tokens.
        if (!c) return;
        // The indices must match the order of subscription in Build: a token handed to another
        // event would leave the right handler in place.
        c->Ready().Remove(tokens_[0]);
        c->Showing().Remove(tokens_[1]);
        c->Clicked().Remove(tokens_[2]);
        c->WillShow().Remove(tokens_[3]);
        c->ShowFailed().Remove(tokens_[4]);
        c->PrepareFailed().Remove(tokens_[5]);
        c->Finished().Remove(tokens_[6]);
    }

    TesterPanels::Foldout GetVisualElement() const { return root; }
    int LogCount() const { return logCount; }
    bool Update() const { return *update; }
    void SetUpdate(bool value) { *update = value; }
    void AttachToFoldoutWIthUpdates(const TesterPanels::Foldout& foldout) {
        *update = true;
        TesterPanels::TieToFoldout(foldout, update);
    }

    void Log(const std::string& message) {
        namespace UI = ::Engine::UI;
        // While update is off a line is dropped, not queued, and does not count.
        if (!*update) return;
        try {
            ++logCount;
            auto row = std::make_shared<UI::VisualElement>();
            row->style.flexDirection = UI::FlexDirection::Row;
            row->style.margin[UI::StyleRecord::Left] = -10;
            row->style.margin[UI::StyleRecord::Top] = -5;
            auto time = std::make_shared<UI::Label>(
                ::Engine::Number::ToString(::Engine::Time::realtimeSinceStartup(), "F3") + "s");
            time->style.fontSize = 9;
            time->style.width = UI::Length(40);
            row->Add(time);
            row->Add(std::make_shared<UI::Label>(message));
            root->Add(row);
            root->SetText("Logs (" + std::to_string(logCount) + ")");
            // Ends the fade of the previous line; otherwise two fades would write the same
            // opacity. The new source gives this fade a token that is not yet cancelled.
            cts->Cancel();
            cts = std::make_shared<::Engine::CancellationTokenSource>();
            Fade(root, cts->Token());
        } catch (...) {
            // A line that cannot be built is lost; the list goes on.
        }
    }
    void LogIncoming(const std::string& message) { Log(LeftArrow + message); }
    void LogSent(const std::string& message) { Log(RightArrow + message); }

    void Clear() {
        root->Clear();
        // The button is made at the first call only, and its handler holds the list weakly because
        // the list owns the button.
        if (!clearButton) {
            clearButton = std::make_shared<::Engine::UI::ButtonElement>("Clear");
            clearButton->style.height = ::Engine::UI::Length(22);
            clearButton->clicked.Add([weak = this->weak_from_this()] {
                if (const auto self = weak.lock()) self->Clear();
            });
            root->titleBar().Add(clearButton);
        }
    }

private:
    AdUnitControllerLogFoldout() = default;

    void Build(TesterGUI::IElementFactory& fact, const TesterPanels::Foldout& parent, bool startOpen) {
        if (parent) AttachToFoldoutWIthUpdates(parent);
        root = fact.GetSubFoldout("Logs (0)");
        root->SetValueWithoutNotify(startOpen);
        factory = fact.GetFactory(root);
        const auto found = TesterPanels::FindController<T>();
        controller = found;
        root->style.opacity = MinimumLogOpacity;
        // Called on the empty list to create the button; root must exist by now.
        Clear();
        // Needed before any line is logged, as Log cancels the current source without testing it.
        // Placed above the early return so that a list without a controller can still be written
        // to.
        cts = std::make_shared<::Engine::CancellationTokenSource>();
        if (!found) return;
        const auto weak = this->weak_from_this();
        // The text is kept as a bare pointer, so only string literals or other text that lives as
        // long as the handler may be passed.
        const auto incoming = [weak](const char* line) {
            return [weak, line] {
                if (const auto self = weak.lock()) self->LogIncoming(line);
            };
        };
        tokens_[0] = found->Ready().Add(incoming("Ready event"));
        tokens_[1] = found->Showing().Add(incoming("Showing event"));
        tokens_[2] = found->Clicked().Add(incoming("Clicked event"));
        tokens_[3] = found->WillShow().Add(incoming("WillShow event"));
        tokens_[4] = found->ShowFailed().Add(incoming("ShowFailed event"));
        tokens_[5] = found->PrepareFailed().Add(incoming("PrepareFailed event"));
        tokens_[6] = found->Finished().Add([weak](const T& result) {
            if (const auto self = weak.lock()) self->LogIncoming(TesterPanels::FinishedLine(result));
        });
    }

    // From full opacity down by the frame's duration each tick, to just above the resting opacity.
    void Fade(const TesterPanels::Foldout& element, const ::Engine::CancellationToken& token) {
        if (!*update) return;
        // Shared because the step and the stop test are separate lambdas that need the same
        // number. From 1.0 to 0.7 at 0.6 per second the highlight lasts about half a second: with
        // frames of 0.02 s each step takes off 0.012, about 25 steps.
        auto value = std::make_shared<float>(1.0f);
        // The step runs on the element's own scheduler, where a strong capture could make the
        // element keep itself alive.
        std::weak_ptr<::Engine::UI::FoldoutElement> weakElement = element;
        element->schedule().Until(
            [weakElement, value] {
                if (const auto shown = weakElement.lock()) shown->style.opacity = *value;
                *value -= LogFadeSpeed * ::Engine::Time::unscaledDeltaTime();
            },
            [token, value] { return token.IsCancellationRequested() || *value <= MinimumLogOpacity; });
    }

    std::shared_ptr<TesterGUI::IElementFactory> factory;
    TesterPanels::Foldout root;
    int logCount = 0;
    // Never null after Build; replaced for each accepted line.
    std::shared_ptr<::Engine::CancellationTokenSource> cts;
    std::shared_ptr<::Engine::UI::ButtonElement> clearButton;
    std::shared_ptr<bool> update = std::make_shared<bool>(true);
    std::weak_ptr<AdUnitController<T>> controller;
    ::Engine::EventToken tokens_[7] = {};
};

}  // namespace Vantorin::Advertisements
