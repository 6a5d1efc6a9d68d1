/*
 * Draws the registry of loaded unit parameters as one sub-panel per ad unit and keeps it current
 * through events. A registry event redraws the whole panel, a unit's own change refills just its
 * sub-panel, and a player's step rewrites two labels. Each level drops its old subscriptions
 * before it clears or rebuilds its elements.
 */
#include "sdk/ads/PatternSelectorFoldout.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Number.h"
#include "sdk/ads/PatternSelectorBase.h"

namespace Vantorin::Advertisements::Selectors::Patterns {

using namespace TesterGUI::ElementFactoryExtensions;

namespace {
std::string TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

std::string PlayerLine(const IPatternPlayer<PatternEntry>& player, bool isCurrent) {
    return std::string(isCurrent ? "[" : "") + "Pattern " + player.Name() + (isCurrent ? "]" : "") +
           " Index: " + std::to_string(player.Index()) + " loop: " + TrueFalse(player.Loop()) + " ";
}

// With pattern "abc" and index 1 this gives "a [<color=green>b</color>] c", then two blanks and
// the step name. An index outside the pattern marks nothing.
std::string PatternLine(const std::string& pattern, const IPatternPlayer<PatternEntry>& player) {
    std::string line;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (static_cast<int>(i) == player.Index())
            line += std::string("[<color=green>") + pattern[i] + "</color>]";
        else
            line += pattern[i];
        line += ' ';
    }
    return line + " " + ToString(player.CurrentStep());
}

// One filling of the panel: its factory, its units' sub-panels and what they listen to.
class PatternSelectorFoldout::Filling : public std::enable_shared_from_this<Filling> {
public:
    Filling(std::shared_ptr<TesterGUI::IElementFactory> factory, bool showPlayerDefaults)
        : factory_(std::move(factory)), showPlayerDefaults_(showPlayerDefaults) {}
    // The registry event lives as long as the process, so the handler has to be taken off here.
    ~Filling() {
        DropUnits();
        PatternSelectorBase::parameterDictUpdated().Remove(dictionaryUpdated_);
    }

    // Separate from the constructor because weak_from_this() is empty until a shared_ptr owns the
    // object; a handler added there would never find its filling.
    void Start() {
        dictionaryUpdated_ = PatternSelectorBase::parameterDictUpdated().Add([weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->Draw();
        });
        Draw();
    }

private:
    // Keeps each token beside the object that issued it, so a handler is removed from the same
    // player it was added to, even if the parameters later return another one.
    struct UnitSection {
        std::shared_ptr<IPatternParameterProvider> parameters;
        std::shared_ptr<TesterGUI::IElementFactory> factory;
        ::Engine::EventToken parametersChanged = 0;
        IPatternParameterProvider::Player player;
        ::Engine::EventToken stepChanged = 0;
    };

    // Resetting the player makes a second call do nothing.
    static void DropPlayer(UnitSection& section) {
        if (section.player) section.player->OnStepChanged().Remove(section.stepChanged);
        section.player.reset();
        section.stepChanged = 0;
    }

    void DropUnits() {
        for (auto& section : units_) {
            DropPlayer(*section);
            if (section->parameters) section->parameters->ParametersChanged().Remove(section->parametersChanged);
        }
        units_.clear();
    }

    void Draw() {
        // Subscriptions go before the elements, so no step handler is left for labels about to be
        // cleared.
        DropUnits();
        factory_->Clear();
        const auto& units = PatternSelectorBase::ParameterDict();
        if (!units.empty()) {
            AddLabel(*factory_, "Loaded Patterns:");
        } else {
            AddLabel(*factory_, "No patterns loaded");
            AddLabel(*factory_,
                     "This can happen when no ad units were prepared (list populates when an ad unit starts to load.");
            if (::Engine::Application::isEditor())
                AddLabel(*factory_, "Also this might be due to lack of available Editor-compatible ad providers.");
        }
        for (const auto& [unit, parameters] : units) {
            auto section = std::make_shared<UnitSection>();
            // This list is the section's only lasting owner; without it the weak pointer below
            // would expire at the end of the loop pass.
            units_.push_back(section);
            section->factory = AddSubFactory(*factory_, CrossPromo::ToString(unit));
            section->parameters = parameters;
            if (!parameters) {
                AddLabel(*section->factory, "Pattern config provider is null");
                continue;
            }
            // A change in registered parameters also raises the registry event, and the resulting
            // Draw replaces this section. The weak section makes a handler that still runs for the
            // old one do nothing.
            section->parametersChanged =
                parameters->ParametersChanged().Add([weak = weak_from_this(), weakSection = std::weak_ptr(section)] {
                    const auto self = weak.lock();
                    const auto at = weakSection.lock();
                    if (self && at) self->FillUnit(*at);
                });
            FillUnit(*section);
        }
    }

    // Needs non-null parameters; Draw skips units without them. It can run repeatedly on one
    // section, since dropping the player first keeps step handlers from piling up.
    void FillUnit(UnitSection& section) {
        auto& factory = *section.factory;
        const auto& parameters = *section.parameters;
        DropPlayer(section);
        factory.Clear();
        // May be null, in which case the label below shows an empty name before " pattern".
        const auto current = parameters.CurrentPlayer();
        AddValueLabel(factory, "Timeout", std::to_string(parameters.TimeoutMs()) + "ms");
        AddValueLabel(factory, "Current Pattern Player", (current ? current->Name() : std::string()) + " pattern");
        AddValueLabel(factory, "DefaultPattern", parameters.DefaultPatternString());
        AddValueLabel(factory, "Ecpm Mechanism On", TrueFalse(parameters.EcpmOn()));
        if (parameters.EcpmOn())
            AddValueLabel(factory, "Ecpm threshold", ::Engine::Number::ToString(parameters.EcpmThreshold()));
        AddValueLabel(factory, "Persistence across sessions", TrueFalse(parameters.PersistData()));
        if (!showPlayerDefaults_) return;
        const auto player = parameters.DefaultPatternPlayer();
        if (!player) return;

        const std::string pattern = parameters.DefaultPatternString();
        // Compared by name, so two player objects with equal names count as the same. The result
        // and the pattern text are copied into refresh and stay as they are until the next fill.
        const bool isCurrent = current && current->Name() == player->Name();
        auto playerLabel = AddLabel(factory, PlayerLine(*player, isCurrent));
        auto patternLabel = AddLabel(factory, PatternLine(pattern, *player));
        // Held weakly: the section may be cleared while the player lives on.
        std::weak_ptr<IPatternPlayer<PatternEntry>> weakPlayer = player;
        auto refresh = [weakPlayer, isCurrent, pattern, playerText = std::weak_ptr(playerLabel),
                        patternText = std::weak_ptr(patternLabel)] {
            const auto p = weakPlayer.lock();
            if (!p) return;
            if (auto label = playerText.lock()) label->text = PlayerLine(*p, isCurrent);
            if (auto label = patternText.lock()) label->text = PatternLine(pattern, *p);
        };
        // The direct refresh updates the labels even if the advance raises no step event; if it
        // does raise one, the same text is written twice.
        AddButton(factory, "Advance Player", [weakPlayer, refresh] {
            if (const auto p = weakPlayer.lock()) p->AdvanceStep();
            refresh();
        });
        // Held strongly so that DropPlayer can still reach the player to remove the handler.
        section.player = player;
        section.stepChanged = player->OnStepChanged().Add(refresh);
    }

    std::shared_ptr<TesterGUI::IElementFactory> factory_;
    // Copied when the filling is made, so a change to the panel's flag shows at the next
    // FillContent.
    bool showPlayerDefaults_;
    ::Engine::EventToken dictionaryUpdated_ = 0;
    std::vector<std::shared_ptr<UnitSection>> units_;
};

void PatternSelectorFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // Releases the previous filling first, so its subscriptions are gone before the new one is
    // built and subscribes.
    filling_.reset();
    // A factory of our own over the section: the overlay may drop the one it handed us.
    filling_ = std::make_shared<Filling>(factory.GetFactory(factory.Content()), showPlayerDefaults);
    filling_->Start();
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
