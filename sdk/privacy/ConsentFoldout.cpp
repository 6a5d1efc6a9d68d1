/*
 * Builds two tester panels: one that shows and exercises the consent service, and one that
 * switches the popup layout in the Usercentrics configuration. The first panel's buttons, service
 * events, section expansions and finished coroutines meet in FillConsents and FillDiagnostics,
 * which clear their section and rebuild it from the service, the configuration and the shared
 * State. Callbacks and coroutines take that State as a weak pointer and lock it when they run, so
 * a late answer finds either the current sections or nothing. Location is requested once per
 * State, and its flags must be set before any refresh, because the fill functions themselves start
 * the request when it is missing.
 */
#include "sdk/privacy/ConsentFoldout.h"

#include "platform/core/Clipboard.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/ConsentConfigNode.h"
#include "sdk/privacy/ConsentService.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/privacy/UsercentricsConfigNode.h"
#include "sdk/privacy/UsercentricsConsentView.h"

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

namespace Vantorin::Privacy::TesterGUIFoldouts {

using namespace TesterGUI::ElementFactoryExtensions;
using TesterGUI::IElementFactory;
using Usercentrics::Configuration::UsercentricsConfigNode;
namespace UI = ::Engine::UI;

// Shared by the buttons, event handlers and coroutines of the panel. The section and label
// pointers are replaced at each fill of the panel, while the other fields carry over, so a handler
// registered earlier reaches the newest sections through it.
struct ConsentFoldout::State {
    // Weak, so the panel does not keep the service alive; users lock it and give up when it is
    // gone.
    std::weak_ptr<IConsentService> service;
    bool subscribed = false;
    std::optional<std::string> lastFailure;
    // Unset means the map was not loaded yet; an empty map means it was tried and gave no names,
    // so it is not loaded again.
    std::optional<std::map<std::string, std::string>> serviceNames;
    // Set at the first request and not reset, even after an error, which limits the panel to one
    // request per State.
    bool locationRequested = false;
    bool locationLoading = false;
    std::string countryCode, regionCode, locationError;
    // Of the last opening.
    std::shared_ptr<IElementFactory> consents;
    std::shared_ptr<IElementFactory> diagnostics;
    std::shared_ptr<UI::Label> status;
};

namespace {

using State = ConsentFoldout::State;

// ---- texts ----

std::string Trim(const std::string& text) {
    // Text of nothing but whitespace has no first character to keep and gives an empty string.
    // Carriage returns count as whitespace, so map lines with Windows endings parse like the
    // others.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string StatusText(const Consent& consent) {
    return ToString(consent.Status()) + " (contextFlags: " + ToString(consent.ContextFlags()) + ")";
}

std::string OrDash(const std::string& text) { return text.empty() ? "—" : text; }

// Loads the map on first use and caches it, so a missing or empty resource is warned about once
// rather than at each refresh. The returned reference points into the state and stays valid as
// long as the state does, since the cache is not replaced.
const std::map<std::string, std::string>& ServiceNames(State& state) {
    if (!state.serviceNames) {
        const auto text = ::Engine::Storage::Resources::LoadText(ConsentFoldout::ServiceMapPath);
        state.serviceNames = text ? ConsentFoldout::ParseServiceMap(*text) : std::map<std::string, std::string>{};
        if (!text || text->empty())
            Log::Warning(std::string("[ConsentFoldout] Service map not found or empty: Resources/") +
                         ConsentFoldout::ServiceMapPath + ".map");
    }
    return *state.serviceNames;
}

// The id stays visible in either case: an id "abc" mapped to "Ads" gives "Ads (abc)", and without
// an entry "NOT PROVIDED (abc)". An empty id is shown as "<no-id>", though the lookup uses the id
// as it came.
std::string ServiceText(State& state, const std::string& id) {
    const std::string shown = id.empty() ? "<no-id>" : id;
    const auto& names = ServiceNames(state);
    if (const auto found = names.find(id); found != names.end()) return found->second + " (" + shown + ")";
    return "NOT PROVIDED (" + shown + ")";
}

// The order of the tests sets the priority: loading hides an error, and an error hides a country.
// With country "DE" and region "BY" the result is "DE / BY" if the region is wanted, otherwise
// "DE"; an empty region is left out with its slash.
std::string LocationText(const State& state, bool withRegion) {
    if (state.locationLoading) return "loading...";
    if (!state.locationError.empty()) return "error (" + state.locationError + ")";
    if (state.countryCode.empty()) return "—";
    return withRegion && !state.regionCode.empty() ? state.countryCode + " / " + state.regionCode : state.countryCode;
}

// A failed read is logged and becomes null, so callers show a dash or "n/a" instead of losing the
// whole section to an exception.
std::shared_ptr<UsercentricsConfigNode> UsercentricsNode() {
    try {
        return ReadConfigNode<UsercentricsConfigNode>(UsercentricsConfigNode::ConfigKey);
    } catch (const std::exception& error) {
        Log::Warning(std::string("[ConsentFoldout] Unable to get Usercentrics config: ") + error.what());
        return nullptr;
    }
}

// A guess from the configuration only: the platform is not asked which rule set it uses.
std::string ActiveRuleSet(const IConsentService& service) {
    // Only the first age consent counts. Without one, or without a configuration, no guess is
    // made.
    const auto age = service.GetConsents(ConsentType::AgeCompliance);
    const auto node = UsercentricsNode();
    if (age.empty() || !node) return "—";
    switch (age.front().Status()) {
        case ConsentStatus::Denied: return "Age restricted (" + OrDash(node->ageRestrictedRuleSetId) + ")";
        case ConsentStatus::Granted: return "General (" + OrDash(node->generalRuleSetId) + ")";
        default:
            // Any status other than denied or granted lands here. The default rule set is shown if
            // configured, else the age-restricted one, and a dash if both are empty.
            return "Default / pending age (" +
                   OrDash(node->ruleSetId.empty() ? node->ageRestrictedRuleSetId : node->ruleSetId) + ")";
    }
}

std::vector<Consent> LegalByService(const IConsentService& service) {
    auto legal = service.GetConsents(ConsentType::Legal);
    // Sorting by service id keeps the list in the same order between refreshes; the stable sort
    // leaves consents with equal ids in the order the service returned them.
    std::stable_sort(legal.begin(), legal.end(),
                     [](const Consent& a, const Consent& b) { return a.ServiceIdentifier() < b.ServiceIdentifier(); });
    return legal;
}

std::string LocalTime(const char* format) { return ::Engine::DateTime::Now().ToString(format); }

// Prefers the message of a directly nested exception, which usually names the cause, over that of
// its wrapper. A nested exception not derived from std::exception is ignored and the outer message
// is used; an empty outer message becomes "Unknown error.".
std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        try {
            std::rethrow_if_nested(error);
        } catch (const std::exception& inner) {
            return inner.what();
        } catch (...) {}
        return *error.what() ? error.what() : "Unknown error.";
    } catch (...) {
        return "Unknown error.";
    }
}

// ---- elements ----

void Header(IElementFactory& section, const std::string& text, bool first = false) {
    if (!first) {
        auto spacer = std::make_shared<UI::VisualElement>();
        spacer->style.height = UI::Length(6);
        section.Add(spacer);
    }
    auto label = AddLabel(section, text);
    label->style.bold = true;
    label->style.margin[UI::StyleRecord::Top] = 4;
}

void SetStatus(State& state, const std::string& text) {
    // The label exists only once the panel was filled with a service present; until then the text
    // is dropped.
    if (state.status) state.status->text = text;
}

// ---- filling ----

void RequestLocation(const std::shared_ptr<State>& state);

// Rebuilds the whole list from the service's current consents. Does nothing before the section
// exists or after the service is gone, so callers need not check either.
void FillConsents(const std::shared_ptr<State>& state) {
    const auto section = state->consents;
    const auto service = state->service.lock();
    if (!section || !service) return;
    // Must come before Clear: the request refreshes expanded sections and may fill this very one.
    // Rows added by that inner fill are then cleared, where a request made after Clear would leave
    // them doubled.
    if (!state->locationRequested) RequestLocation(state);
    section->Clear();
    Header(*section, "Summary", true);
    AddLabel(*section, "Legal consents: " + std::to_string(service->GetConsents(ConsentType::Legal).size()));
    const auto age = service->GetConsents(ConsentType::AgeCompliance);
    AddLabel(*section, "Age Compliance: " + (age.empty() ? std::string("—") : StatusText(age.front())));
    const auto advertising = service->GetConsents(ConsentType::AdvertisingIdentifier);
    AddLabel(*section,
             "Advertising Identifier: " + (advertising.empty() ? std::string("—") : StatusText(advertising.front())));
    AddLabel(*section, "Usercentrics country: " + LocationText(*state, false));
    AddLabel(*section, "Usercentrics active ruleset: " + ActiveRuleSet(*service));
    Header(*section, "Legal: Service Name (Template ID)");
    const auto legal = LegalByService(*service);
    for (const auto& consent : legal)
        AddLabel(*section, ServiceText(*state, consent.ServiceIdentifier()) + " => " + StatusText(consent));
    if (legal.empty()) AddLabel(*section, "— (no legal consents returned)");
    SetStatus(*state, "Last refresh: " + LocalTime("HH:mm:ss"));
}

// Works like FillConsents, including the location request ahead of Clear, and may also run while
// the section is collapsed.
void FillDiagnostics(const std::shared_ptr<State>& state) {
    const auto section = state->diagnostics;
    const auto service = state->service.lock();
    if (!section || !service) return;
    if (!state->locationRequested) RequestLocation(state);
    section->Clear();
    // The internal state is read only from this SDK's own implementation.
    const auto* own = dynamic_cast<const ConsentService*>(service.get());
    // typeid on the dereferenced pointer gives the implementation's class, not the interface. A
    // class the registry does not know is shown by its raw type name, whose form depends on the
    // compiler.
    const auto* type = ::Engine::TypeRegistry::Instance().Of(typeid(*service));
    Header(*section, "Service", true);
    AddLabel(*section, "Implementation: " + (type ? type->FullName() : std::string(typeid(*service).name())));
    AddLabel(*section, "supportedConsentTypes: " + (own ? ToString(own->SupportedConsentTypes()) : std::string("n/a")));

    Header(*section, "Asked flags");
    const auto asked = [&](ConsentType t) { return std::string(service->DidAskForConsent(t) ? "True" : "False"); };
    AddLabel(*section, "DidAskForConsent(AgeCompliance): " + asked(ConsentType::AgeCompliance));
    AddLabel(*section, "DidAskForConsent(Legal): " + asked(ConsentType::Legal));
    AddLabel(*section, "DidAskForConsent(AdvertisingIdentifier): " + asked(ConsentType::AdvertisingIdentifier));
    if (state->lastFailure) AddLabel(*section, "Last AskForConsentFailed: " + *state->lastFailure);

    Header(*section, "Usercentrics");
    AddLabel(*section, "Location: " + LocationText(*state, true));
    AddLabel(*section, "Active ruleset (best effort): " + ActiveRuleSet(*service));
    if (const auto node = UsercentricsNode()) {
        AddLabel(*section, "Default / legacy: " + OrDash(node->ruleSetId));
        AddLabel(*section, "General: " + OrDash(node->generalRuleSetId));
        AddLabel(*section, "Age restricted: " + OrDash(node->ageRestrictedRuleSetId));
        AddLabel(*section, "Alternative: " + OrDash(node->alternativeRuleSetId));
    } else {
        AddLabel(*section, "Configured rulesets: — n/a");
    }

    Header(*section, "Configured views (consentViewInfos)");
    // The dash covers both a foreign implementation and an own one with no views; the loop below
    // then adds nothing.
    if (!own || own->ConsentViewInfos().empty()) AddLabel(*section, "— n/a");
    if (own)
        for (const auto& view : own->ConsentViewInfos())
            AddLabel(*section,
                     "- " + (view.consentType == ConsentType::None ? std::string("?") : ToString(view.consentType)) +
                         " => " + (view.consentViewType ? view.consentViewType->FullName() : std::string("?")));

    Header(*section, "Config (consentTypeViewConfigurations)");
    // For another implementation the section is not read at all and counts as empty.
    const auto config = own ? ReadConfigNode<ConsentConfigNode>(ConsentConfigNode::ConfigKey) : nullptr;
    if (!config || config->consentTypeViewConfigurations.empty()) AddLabel(*section, "— n/a");
    if (config)
        for (const auto& entry : config->consentTypeViewConfigurations)
            AddLabel(*section, "- " + ToString(entry.consentType) +
                                   " | autoAsk=" + (entry.askForConsentAutomatically ? "True" : "False") + " | view='" +
                                   (entry.consentViewTypeName.empty() ? "<empty>" : entry.consentViewTypeName) + "'");
}

// Collapsed sections are skipped, since expanding one fills it anew anyway.
void RefreshExpanded(const std::shared_ptr<State>& state) {
    if (state->consents && state->consents->IsExpanded()) FillConsents(state);
    if (state->diagnostics && state->diagnostics->IsExpanded()) FillDiagnostics(state);
}

::Engine::Task<> AwaitLocation(std::weak_ptr<State> weak) {
    // Results are gathered in locals because the state is not held during the wait and may be gone
    // when the answer arrives.
    std::string country, region, error;
    try {
        const auto answer = co_await Usercentrics::UsercentricsLocalization::GetCountryAndRegion();
        country = answer.countryCode;
        region = answer.regionCode;
        error = answer.error;
    } catch (const std::exception& failure) {
        error = failure.what();
        Log::Warning("[ConsentFoldout] Failed to get Usercentrics localization: " + error);
    }
    const auto state = weak.lock();
    if (!state) co_return;
    state->countryCode = country;
    state->regionCode = region;
    state->locationError = error;
    // Cleared before the refresh, as LocationText would otherwise still report loading.
    state->locationLoading = false;
    RefreshExpanded(state);
}

void RequestLocation(const std::shared_ptr<State>& state) {
    // Both flags come before the refresh. The fill functions call back here while
    // locationRequested is false, so setting it later would recurse without end; locationLoading
    // makes the refreshed rows read "loading...".
    state->locationRequested = true;
    state->locationLoading = true;
    RefreshExpanded(state);
    AwaitLocation(state).Forget();
}

::Engine::Task<> RunConsentOperation(std::weak_ptr<State> weak, bool management) {
    // The coroutine keeps the service alive for the length of the call but not the state, which is
    // locked again afterwards.
    const auto service = weak.lock() ? weak.lock()->service.lock() : nullptr;
    if (!service) co_return;
    std::exception_ptr failure;
    try {
        if (management)
            (void)co_await service->OpenConsentManagementAsync();
        else
            (void)co_await service->AskForConsentAsync(ConsentType::Legal);
    } catch (...) {
        // Kept for later, so that success and failure share the check that the state still exists.
        failure = std::current_exception();
    }
    const auto state = weak.lock();
    if (!state) co_return;
    // Success fills both sections even if they are collapsed; a failure refreshes only expanded
    // ones.
    if (!failure) {
        FillConsents(state);
        FillDiagnostics(state);
        co_return;
    }
    const std::string message = MessageOf(failure);
    // Stored before the refresh so that an expanded diagnostics section already shows it.
    state->lastFailure = message;
    Log::Error(std::string(management ? "[ConsentFoldout] OpenConsentManagementAsync failed: "
                                      : "[ConsentFoldout] AskForConsentAsync(Legal) failed: ") +
               message);
    RefreshExpanded(state);
}

void CopyLegalList(const std::shared_ptr<State>& state) {
    const auto service = state->service.lock();
    if (!service) return;
    if (!state->consents || !state->consents->IsExpanded()) {
        SetStatus(*state, "Expand 'Consents' first to copy the Legal list.");
        return;
    }
    // Brings the visible list up to date with the copied one. It also writes its own status text,
    // so the "Copied" status has to be set after it.
    FillConsents(state);
    const auto legal = LegalByService(*service);
    std::string text = "Legal consents (" + std::to_string(legal.size()) + ") @ " + LocalTime("yyyy-MM-dd HH:mm:ss");
    // A set lists each unnamed id once and in sorted order, even when several consents share it.
    std::set<std::string> unnamed;
    const auto& names = ServiceNames(*state);
    for (const auto& consent : legal) {
        text += "\n" + ServiceText(*state, consent.ServiceIdentifier()) + " => " + StatusText(consent);
        if (!names.contains(consent.ServiceIdentifier())) unnamed.insert(consent.ServiceIdentifier());
    }
    if (legal.empty()) text += "\n— (no legal consents returned)";
    if (!unnamed.empty()) {
        text += "\n\nNOT PROVIDED ids:";
        for (const auto& id : unnamed) text += "\n- " + id;
    }
    ::Engine::Clipboard::SetText(text);
    SetStatus(*state, "Copied Legal list: " + LocalTime("HH:mm:ss"));
}

// A sub-section that runs `fill` each time it is expanded.
std::shared_ptr<IElementFactory> Section(IElementFactory& factory, const std::string& name,
                                         const std::string& placeholder, const std::weak_ptr<State>& weak,
                                         void (*fill)(const std::shared_ptr<State>&)) {
    auto section = AddSubFactory(factory, name);
    AddLabel(*section, placeholder);
    if (auto foldout = section->Foldout())
        foldout->valueChanged.Add([weak, fill](const UI::ValueChange<bool>& change) {
            if (auto state = weak.lock(); state && change.newValue) fill(state);
        });
    return section;
}

}  // namespace

// Reads line by line and splits at the first bar, so "a1 | Foo|Bar" maps "a1" to "Foo|Bar". Lines
// starting with "#" are comments.
std::map<std::string, std::string> ConsentFoldout::ParseServiceMap(const std::string& text) {
    std::map<std::string, std::string> names;
    std::size_t from = 0;
    while (from <= text.size()) {
        const auto end = text.find('\n', from);
        std::string line = Trim(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        // Moving past the size ends the loop after a last line without a newline. Text ending in a
        // newline gives one more pass with an empty line, which is skipped.
        from = end == std::string::npos ? text.size() + 1 : end + 1;
        if (line.empty() || line.front() == '#') continue;
        const auto bar = line.find('|');
        // The line is already trimmed, so a bar at either end means that one side is empty.
        if (bar == std::string::npos || bar == 0 || bar == line.size() - 1) continue;
        std::string id = Trim(line.substr(0, bar)), name = Trim(line.substr(bar + 1));
        if (id.empty() || name.empty()) continue;
        names[id] = name;
    }
    return names;
}

// May run many times on one object. The state is made once and reused, while the controls are
// built anew in the factory given. Without a service it returns before subscribing, so a later
// opening can still do so.
void ConsentFoldout::FillContent(IElementFactory& factory) {
    if (!state_) state_ = std::make_shared<State>();
    const auto service = Core::GetService<IConsentService>();
    if (!service) {
        AddLabel(factory, "IConsentService not available.");
        return;
    }
    state_->service = service;
    const std::weak_ptr<State> weak = state_;
    // A second subscription at the next opening would run each refresh twice.
    if (!state_->subscribed) {
        state_->subscribed = true;
        service->ConsentStatusChanged().Add([weak](ConsentType, const std::string&, ConsentStatus) {
            if (auto held = weak.lock()) RefreshExpanded(held);
        });
        service->AskForConsentFailed().Add([weak](const std::string& failure) {
            if (auto held = weak.lock()) {
                held->lastFailure = failure;
                RefreshExpanded(held);
            }
        });
    }

    AddButton(factory, "Ask for consent (Legal)", [weak] { RunConsentOperation(weak, false).Forget(); });
    AddButton(factory, "Open consent management", [weak] { RunConsentOperation(weak, true).Forget(); });
    AddButton(factory, "Open / refresh consents list", [weak] {
        const auto held = weak.lock();
        if (!held || !held->consents) return;
        // An expanded section would see no change of value, so it is filled directly; a collapsed
        // one is expanded and its filling left to the handler attached in Section.
        if (held->consents->IsExpanded())
            FillConsents(held);
        else
            held->consents->SetIsExpanded(true);
        FillDiagnostics(held);
    });
    AddButton(factory, "Copy Legal list", [weak] {
        if (auto held = weak.lock()) CopyLegalList(held);
    });
    state_->status = AddLabel(factory, "");
    state_->status->style.opacity = 0.8f;
    state_->consents =
        Section(factory, "Consents", "Press 'Open / refresh consents list' to load.", weak, &FillConsents);
    state_->diagnostics =
        Section(factory, "Diagnostics", "Expand to view service diagnostics.", weak, &FillDiagnostics);
    // Comes after both sections are stored, so the refresh inside the request works on the new
    // ones. At later openings the known location is simply reused.
    if (!state_->locationRequested) RequestLocation(state_);
    // Fills the diagnostics at once, without waiting for the section to be expanded.
    FillDiagnostics(state_);
}

}  // namespace Vantorin::Privacy::TesterGUIFoldouts

namespace Vantorin::Privacy::Usercentrics::TesterGUIFoldouts {

using namespace TesterGUI::ElementFactoryExtensions;
using Configuration::UsercentricsConfigNode;
using Configuration::UsercentricsPopupLayout;

void UsercentricsFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    auto held = ReadConfigNode<UsercentricsConfigNode>(UsercentricsConfigNode::ConfigKey);
    node_ = held;
    // Static because the dropdown's handler uses the table after this function has returned.
    static const std::vector<std::pair<std::string, UsercentricsPopupLayout>> layouts{
        {"Default", UsercentricsPopupLayout::Default},
        {"Sheet", UsercentricsPopupLayout::Sheet},
        {"BottomPopup", UsercentricsPopupLayout::BottomPopup},
        {"CenterPopup", UsercentricsPopupLayout::CenterPopup},
        {"Fullscreen", UsercentricsPopupLayout::Fullscreen}};
    std::vector<std::string> choices;
    // The first entry, "Default", stays selected if the configured layout matches none in the
    // table.
    std::string current = layouts.front().first;
    for (const auto& [name, layout] : layouts) {
        choices.push_back(name);
        if (layout == held->popupLayout) current = name;
    }
    // The handler does not own the node; node_ does, and once that is released or replaced by
    // another node a late choice has no effect.
    const std::weak_ptr<UsercentricsConfigNode> weak = held;
    AddDropdownField(
        factory, "Popup layout",
        [weak](const std::string& chosen) {
            const auto target = weak.lock();
            const auto found =
                std::find_if(layouts.begin(), layouts.end(), [&](const auto& entry) { return entry.first == chosen; });
            // A name outside the table changes nothing, so the layout and the forced display are
            // set together or not at all.
            if (!target || found == layouts.end()) return;
            target->popupLayout = found->second;
            target->forcePopupDisplay = true;
        },
        choices, current);
}

}  // namespace Vantorin::Privacy::Usercentrics::TesterGUIFoldouts
