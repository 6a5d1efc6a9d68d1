/*
 * Fills one ad unit's selector record and the pattern player built from it, and passes
 * missed-impression reports on to analytics. EnsureConfigLoaded starts Load unless a record is
 * present; Load picks the source and hands the result to Import, which stores the record, builds
 * the player and raises the change event. Readers go through Data, which answers from shared
 * defaults until Import has run. Load holds the loader through its own shared pointer while it
 * waits for the service.
 */
#include "sdk/ads/ParametersLoader.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/IFirebaseService.h"

#include <exception>

namespace Vantorin::Advertisements::Selectors::Patterns {

namespace {

constexpr const char* PatternSelectorAssemblyName = "Vantorin.Advertisements.PatternSelector";

// The node's record belongs to cross-promotion, whose types are registered on its first use; the node
// follows them, so a build that never selects by pattern never registers either.
void RegisterPatternSelectorTypes() {
    CrossPromo::RegisterCrossPromoTypes();
    RegisterAdvertisementsTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        PatternSelectorAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<PatternSelectorConfigNode>(
                    "Vantorin.Advertisements.Selectors.PatternSelector.PatternSelectorConfigNode")
                .Base<::Vantorin::ConfigNode>()
                .Field("selectorConfigManual", &PatternSelectorConfigNode::selectorConfigManual)
                .Field("loadRemoteSelectorConfiguration", &PatternSelectorConfigNode::loadRemoteSelectorConfiguration);
        });
}

}  // namespace

// With eCPM off and the pattern "m", a unit on these values names mediation as its candidate each
// time. The threshold is per thousand impressions: 0.01 is compared as 0.00001 per impression once
// eCPM is on.
std::shared_ptr<CrossPromo::SelectorData> SelectorDataCreator::CreateDefaultSelector() {
    auto data = std::make_shared<CrossPromo::SelectorData>();
    data->defaultPattern = "m";
    data->ecpmOn = false;
    data->ecpmThreshold = 0.01f;
    data->timeoutMs = DefaultTimeout;
    data->persistData = true;
    data->useOpenRtbInNoFill = true;
    data->openRtbBidFloor = 0.0f;
    return data;
}

// The defaults are built on the first call and shared by all loaders. A reference into a loaded
// record lasts only until Import replaces that record, so read from it at once instead of keeping
// it.
const CrossPromo::SelectorData& ParametersLoader::Data() const {
    static const auto defaults = SelectorDataCreator::CreateDefaultSelector();
    return selectorData_ ? *selectorData_ : *defaults;
}

void ParametersLoader::SetCurrentPlayer(Player player) {
    currentPlayer_ = std::move(player);
    parametersChanged_.Raise();
}

::Engine::Task<> ParametersLoader::EnsureConfigLoaded(::Engine::CancellationToken token) {
    // Defaults imported after a failed or cancelled request count as loaded too, so the service is
    // not asked again.
    if (selectorData_) return ::Engine::Tasks::CompletedTask();
    return Load(shared_from_this(), std::move(token));
}

::Engine::Task<> ParametersLoader::Load(std::shared_ptr<ParametersLoader> self, ::Engine::CancellationToken token) {
    RegisterPatternSelectorTypes();
    const auto config = Core::Config();
    self->configNode_ =
        config ? config->GetConfigNode<PatternSelectorConfigNode>(PatternSelectorConfigNode::ConfigKey) : nullptr;
    // With no config or no node, a fresh node's own field values choose between the manual record
    // and the service.
    if (!self->configNode_) self->configNode_ = std::make_shared<PatternSelectorConfigNode>();
    if (!self->configNode_->loadRemoteSelectorConfiguration) {
        self->Import(self->configNode_->selectorConfigManual);
        co_return;
    }

    if (const auto crossPromo = Core::GetService<CrossPromo::CrossPromoService>()) {
        try {
            auto request = crossPromo->GetPatternSelectorDataAsync(self->adUnit_, token);
            auto data = co_await request;
            if (data) {
                self->Import(std::move(data));
            } else {
                Log::InfoFormat("[PatternSelector] received null selector data for {0}, using defaults.",
                                CrossPromo::ToString(self->adUnit_));
                self->Import(SelectorDataCreator::CreateDefaultSelector());
            }
        } catch (const ::Engine::OperationCanceledException&) {
            // A cancelled request leaves the defaults to the step below.
        } catch (const std::exception& error) {
            Log::Info("Exception while importing selector configuration from crosspromo " + std::string(error.what()));
        }
    }
    // Still empty after a missing service, a cancelled request or an exception; a null answer has
    // already imported the defaults above.
    if (!self->selectorData_) {
        Log::Warning("No selector data returned, creating default (are you sure cross promo is using dev server?");
        self->Import(SelectorDataCreator::CreateDefaultSelector());
    }
}

void ParametersLoader::Import(std::shared_ptr<CrossPromo::SelectorData> data) {
    if (!data) {
        Log::Warning("[PatternSelector] requested import of null selector data, ");
        data = SelectorDataCreator::CreateDefaultSelector();
    }
    selectorData_ = std::move(data);
    Log::InfoFormat("[PatternSelector] Imported selector data {0}", selectorData_->ToString());
    // The player must be in place before the event is raised, so that a listener sees the new
    // record and its player together. It starts at position 0; the current player stays the old
    // one until a selection by pattern sets it.
    defaultPatternPlayer_ = std::make_shared<PatternEntryPlayer>("Default", selectorData_->defaultPattern, true);
    parametersChanged_.Raise();
}

void ParametersLoader::ReportSelectedProvider(const MissedImpressionReport& report) {
    try {
        // A service that was not found is looked up again on the next report; once found it is
        // kept.
        if (!firebaseService_) firebaseService_ = Core::GetService<Firebase::IFirebaseService>();
        const SelectionReason reason = report.CrossPromoSelectionReason();
        if (!CrossPromoSelectionReasonExtensions::IsFallbackFill(reason) || !firebaseService_) return;
        Firebase::EventParameters parameters;
        for (const auto& [key, value] : report.ToDictionary()) parameters[key] = value;
        firebaseService_->LogEvent(CrossPromoSelectionReasonExtensions::GetFirebaseEventName(reason), parameters);
    } catch (const std::exception& error) {
        Log::WarningFormat("[PatternSelector:{0}] Exception while sending event to firebase: {1}",
                           "ReportSelectedProvider", std::string(error.what()));
    }
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
