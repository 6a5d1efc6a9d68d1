/*
 * Chooses which provider shows the next ad and follows up once the show has finished.
 * SelectProvider starts Run, which sorts the providers into roles, loads the parameters, names a
 * candidate by pattern or eCPM, and replaces it if it cannot be made ready. The steps write their
 * reason and report into one shared Selection, and Run copies the outcome to the selector only at
 * the end. OnFinished later reads that outcome to move the pattern and to send or drop the pending
 * report, so it relies on the selection having ended first.
 */
#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCombinators.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Decimal.h"
#include "platform/runtime/Format.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/PatternSelectorBase.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/utility/TimeTracker.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements::Selectors {

// The rule-based selector of the banner, interstitial and rewarded units. It sorts the unit's
// providers into mediation, cross-promotion and bidding, names a candidate by the unit's pattern (or
// by the eCPM rule), makes sure it is ready or falls back, tags a chosen cross-promotion provider with
// the reason, and reports to analytics when a mediation choice ended in a cross-promotion impression.
// Only a successful finished show moves the pattern.
//
// Main thread. A selection holds the selector until it ends, so the selector outlives its waits; it
// must be owned by a shared pointer. Overlapping selections share the stopwatch, the pending report
// and the last provider: whichever ends last leaves its values.
template <class T>
class PatternSelector : public Patterns::PatternSelectorBase,
                        public virtual ISelector<T>,
                        public std::enable_shared_from_this<PatternSelector<T>> {
public:
    using Provider = typename ISelector<T>::Provider;
    using Report = Patterns::MissedImpressionReport;
    using Reason = Patterns::SelectionReason;

    // The key under which a chosen cross-promotion provider receives the tracking text of the
    // selection's reason.
    static constexpr const char* TrackingParam = "af_sub3";
    // Waits of this length end only when every prepare has answered or the selection is cancelled.
    static constexpr std::int32_t PrepareUntilCancelledTimeoutMs = 2147483647;
    // The full-screen units wait for every prepare; banners wait within the time-out.
    static constexpr bool UsesExtendedPrepareTimeoutSelection =
        std::is_same_v<T, IRewardedAdResult> || std::is_same_v<T, IInterstitialAdResult>;

    PatternSelector() { this->template PrepareAdUnit<T>(); }
    explicit PatternSelector(std::shared_ptr<Patterns::IPatternParameterProvider> settings)
        : PatternSelectorBase(std::move(settings)) {
        this->template PrepareAdUnit<T>();
    }

    ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement, bool immediate,
                                            ::Engine::CancellationToken cancellationToken) override {
        // An empty list answers a null provider without starting a selection, so the last provider
        // and the pending report stay as they were.
        if (providers.empty()) return ::Engine::Tasks::FromResult(Provider());
        return Run(this->shared_from_this(), std::move(providers), std::move(placement), immediate,
                   std::move(cancellationToken));
    }

    void OnFinished(const T& result) override;

    bool FirstNonCpFired() const { return firstNonCpFired; }
    const std::shared_ptr<Report>& PendingMissedMediationReport() const { return missedMediationReport; }

private:
    using Self = std::shared_ptr<PatternSelector<T>>;
    using PrepareTasks = std::vector<std::pair<Provider, ::Engine::Task<bool>>>;

    // Collects what a selection decides while its steps wait. Nothing here reaches the selector
    // until Run copies it, so a selection that throws leaves the earlier report and last provider
    // in place.
    struct SelectionContext {
        // This value means that no step gave a reason, and Run then leaves the pending report's
        // reason alone.
        Reason reason = Reason::CrossPromoNotSelected;
        std::shared_ptr<Report> missedMediationReport;
        // Tells "clear the report" from "leave it alone": a null report with this flag set clears
        // the selector's pending one, while an unset flag keeps it.
        bool hasMissedMediationReportUpdate = false;
        void SetMissedMediationReport(std::shared_ptr<Report> report) {
            missedMediationReport = std::move(report);
            hasMissedMediationReportUpdate = true;
        }
    };

    // One selection's inputs and roles, shared by its steps.
    struct Selection {
        std::string placement;
        // When true, no step waits for a prepare and the choice is made from what is ready now.
        bool immediate = false;
        ::Engine::CancellationToken token;
        // Mediation and bidding may be the same object, since a bidder stands in when mediation is
        // absent. The candidate is the provider the rules named, which need not be ready.
        Provider mediation, crossPromo, bidding, candidate;
        SelectionContext context;
    };
    using SelectionRef = std::shared_ptr<Selection>;

    // ---- roles and small questions ----

    static bool IsCrossPromo(const Provider& provider) {
        return provider && dynamic_cast<ICrossPromoProvider*>(provider.get());
    }
    static bool IsBidding(const Provider& provider) {
        return provider && dynamic_cast<IBiddingProvider*>(provider.get());
    }
    static bool IsReadyProvider(const Provider& provider) { return provider && provider->IsReady(); }
    static std::string ReadyText(const Provider& provider) {
        return provider ? (provider->IsReady() ? "True" : "False") : "";
    }

    // Null for an invalid entry or for a role that no provider fills; GetFromPattern then takes
    // its fallback.
    static Provider GetFromPatternEntry(const Selection& s, Patterns::PatternEntry entry) {
        switch (entry) {
            case Patterns::PatternEntry::Mediation: return s.mediation;
            case Patterns::PatternEntry::CrossPromotion: return s.crossPromo;
            case Patterns::PatternEntry::Bidding: return s.bidding;
            default: return nullptr;
        }
    }

    std::int32_t TimeoutMs() const { return parameters->TimeoutMs(); }
    // The threshold is revenue per thousand impressions and the provider's figure is compared per
    // impression, hence the division. A threshold of 5 becomes 0.005, and a ready provider
    // expecting exactly 0.005 passes. A provider that is not ready fails whatever it expects.
    bool CheckEcpmThreshold(const Provider& provider) const {
        return IsReadyProvider(provider) && provider->ExpectedRevenue() >= parameters->EcpmThreshold() / 1000.0;
    }
    // Does nothing for null or for a provider that does not bid, so callers may pass the role
    // unchecked. They call it ahead of the bidder's prepare, so that the floor is set before the
    // request starts.
    void ConfigureBiddingBidFloor(const Provider& provider) const {
        if (auto* bidding = provider ? dynamic_cast<IBiddingProvider*>(provider.get()) : nullptr)
            bidding->SetBidFloor(::Engine::Decimal::FromFloat(parameters->OpenRtbBidFloor()), "USD");
    }
    // PreFill until a non-cross-promotion ad has been shown successfully through this selector,
    // NoFill from then on.
    Reason FillReason() const { return firstNonCpFired ? Reason::NoFill : Reason::PreFill; }

    static std::string GetProviderDescription(const Provider& provider) {
        if (!provider) return std::string();
        // Cross-promotion is tested first, so a provider that is both is described as
        // cross-promotion.
        const std::string kind = IsCrossPromo(provider) ? "Cross-Promotion, "
                                 : IsBidding(provider)  ? "OpenRTB "
                                                        : "Mediation ";
        return kind + (provider->IsReady() ? " (IsReady=true) " : " (" + ToString(provider->State()) + ") ");
    }
    void LogSelector(const std::string& message, const Provider& provider) const {
        Log::Info(logPrefix + " " + message + " " + GetProviderDescription(provider) + " after " +
                  timeTracker.ToString() + " ");
    }
    // The placeholders are filled in the order mediation, bidding, cross-promotion, so the lead
    // text must name them in that order. An absent role prints as empty text.
    std::string Statuses(const char* lead, const Selection& s) const {
        return ::Engine::Format(lead, ReadyText(s.mediation), ReadyText(s.bidding), ReadyText(s.crossPromo));
    }

    // ---- prepare bookkeeping ----

    static PrepareTasks StartPrepareTasks(std::vector<Provider> providers, const Selection& s, std::int64_t timeoutMs) {
        PrepareTasks tasks;
        for (const auto& provider : providers) {
            // Each provider is prepared once even when it fills two roles: if the bidder stands in
            // for mediation, the list {bidder, bidder, cross-promotion} gives two tasks. Absent
            // roles are skipped.
            if (!provider || FindTask(tasks, provider)) continue;
            tasks.emplace_back(
                provider, AdvertisementsExtensions::PrepareOrTimeout<T>(provider, s.placement, timeoutMs, s.token));
        }
        return tasks;
    }
    // The pointer leads into the given list, so it is valid only while that list lives and does
    // not change.
    static const ::Engine::Task<bool>* FindTask(const PrepareTasks& tasks, const Provider& provider) {
        for (const auto& [owner, task] : tasks)
            if (owner == provider) return &task;
        return nullptr;
    }
    // Resolved means that the prepare has ended, whether or not it succeeded. An absent role
    // counts as resolved, so that nobody waits for it; a provider without a task in the list
    // counts as unresolved.
    static bool IsPrepareResolved(const PrepareTasks& tasks, const Provider& provider) {
        if (!provider) return true;
        const auto* task = FindTask(tasks, provider);
        return task && task->IsCompleted();
    }
    // A provider still preparing is undecided, not rejected, which makes lower-priority providers
    // wait for it. Once its prepare has ended it is rejected if it is not ready or expects less
    // than the threshold.
    bool IsProviderRejectedForPriorityEcpm(const PrepareTasks& tasks, const Provider& provider) const {
        if (!provider) return true;
        if (!IsPrepareResolved(tasks, provider)) return false;
        return !provider->IsReady() || !CheckEcpmThreshold(provider);
    }
    // False at once when nothing is still preparing; otherwise true once one more prepare answered.
    static ::Engine::Task<bool> WaitForAnyPrepareOutcome(PrepareTasks tasks);

    // ---- steps ----

    static ::Engine::Task<Provider> Run(Self self, std::vector<Provider> providers, std::string placement,
                                        bool immediate, ::Engine::CancellationToken token);
    static ::Engine::Task<Provider> SelectProviderInternal(Self self, SelectionRef s, std::vector<Provider> providers);
    Provider GetFromPattern(Selection& s);
    Provider GetFallbackForMissingPatternEntry(Selection& s, const std::string& reasonText);
    static ::Engine::Task<Provider> ResolveEcpm(Self self, SelectionRef s);
    static ::Engine::Task<Provider> ResolvePriorityEcpm(Self self, SelectionRef s);
    Provider GetPriorityEcpmProvider(const PrepareTasks& tasks, Selection& s) const;
    static ::Engine::Task<Provider> EnsureProviderReadyOrUseFallback(Self self, SelectionRef s);
    static ::Engine::Task<Provider> WaitForPriorityProvider(Self self, SelectionRef s);
    static Provider GetPriorityProvider(const PrepareTasks& tasks, const Selection& s);
    static ::Engine::Task<Provider> GetFallbackProvider(Self self, SelectionRef s);
    static ::Engine::Task<> WaitForFirstReady(Self self, SelectionRef s, std::vector<Provider> providerList);
    Provider GetFromReadyNow(const Selection& s) const;
    void AddTrackingParamIfCrossPromo(const Provider& provider, const std::string& text) const;
    void CheckMissedImpressionReport(const Provider& provider, Reason reason);

    // Restarted by each selection before the parameters load, so the load counts against the time
    // left for mediation in WaitForFirstReady.
    Utility::TimeTracker timeTracker;
    // Set by OnFinished and never cleared again; it decides between the two fill reasons.
    bool firstNonCpFired = false;
    // Describes a mediation candidate that was replaced. Run sets or clears it, and OnFinished
    // sends or drops it after a cross-promotion impression.
    std::shared_ptr<Report> missedMediationReport;
    // The result of the selection that ended last, possibly null; OnFinished checks that it was
    // cross-promotion before it reports.
    Provider lastSelectedProvider;
};

// ---- selection ----

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::Run(Self self,
                                                                              std::vector<Provider> providers,
                                                                              std::string placement, bool immediate,
                                                                              ::Engine::CancellationToken token) {
    // Held by shared pointer because each step is a coroutine of its own and needs the same roles
    // and context across its waits.
    auto s = std::make_shared<Selection>();
    s->placement = std::move(placement);
    s->immediate = immediate;
    s->token = std::move(token);
    // A stopwatch local to this selection, because an overlapping one may restart the shared
    // stopwatch.
    const Utility::TimeTracker tracker;
    auto inner = SelectProviderInternal(self, s, std::move(providers));
    Provider provider = co_await inner;

    self->lastSelectedProvider = provider;
    // The new report has to be in place before CheckMissedImpressionReport below, which writes the
    // reason into the selector's report, not into the context's.
    if (s->context.hasMissedMediationReportUpdate) self->missedMediationReport = s->context.missedMediationReport;
    Log::InfoFormat("{0} Returning provider: {1} IsReady={2} after {3}", self->logPrefix, ClassNameOf(provider.get()),
                    ReadyText(provider), tracker.ToString());
    self->AddTrackingParamIfCrossPromo(
        provider, Patterns::CrossPromoSelectionReasonExtensions::GetTrackingString(s->context.reason));
    if (s->context.reason != Reason::CrossPromoNotSelected)
        self->CheckMissedImpressionReport(provider, s->context.reason);
    co_return provider;
}

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::SelectProviderInternal(
    Self self, SelectionRef s, std::vector<Provider> providers) {
    for (const auto& provider : providers) {
        if (!provider) continue;
        const bool crossPromo = IsCrossPromo(provider), bidding = IsBidding(provider);
        // The first provider of each kind keeps the role and later ones are ignored: {bidder,
        // mediation A, mediation B} makes A the mediation provider.
        if (!crossPromo && !bidding && !s->mediation) s->mediation = provider;
        if (crossPromo && !s->crossPromo) s->crossPromo = provider;
        if (bidding && !s->bidding) s->bidding = provider;
    }
    if (!s->mediation) {
        Log::InfoFormat(
            "{0} Warning, substituting bidding provider for mediation since mediation is not present. Things might not "
            "work as intended",
            self->logPrefix);
        // The bidder now holds both roles, or both stay empty when there is no bidder. Later steps
        // compare the two so as not to prepare it twice.
        s->mediation = s->bidding;
    }
    self->timeTracker = Utility::TimeTracker();

    // The parameters must be loaded before EcpmOn or the pattern is read; until then they answer
    // defaults and there is no player.
    auto loading = self->EnsureConfigLoaded(s->token);
    co_await loading;

    // Only cross-promotion is left, or nothing at all. It is returned as it is, without a prepare
    // or a readiness test, and may be null.
    if (!s->mediation) {
        s->context.reason = Reason::MisconfigurationFill;
        co_return s->crossPromo;
    }
    // Without cross-promotion neither the pattern nor the eCPM rule is asked: mediation is
    // returned ready or not, even if there is a bidder as well. The pending report is untouched.
    // Past this line both mediation and cross-promotion are present.
    if (!s->crossPromo) co_return s->mediation;

    if (self->parameters->EcpmOn()) {
        auto resolving = ResolveEcpm(self, s);
        s->candidate = co_await resolving;
        self->LogSelector("Checking candidate based ecpm", s->candidate);
    } else {
        s->candidate = self->GetFromPattern(*s);
    }
    // The pattern path cannot get here with null, since mediation is present and is its first
    // fallback. The eCPM path can, when all prepares have ended and no provider is ready. The
    // exception reaches whoever awaits the selection.
    if (!s->candidate)
        throw std::runtime_error(::Engine::Format(
            "[PatternSelector:{0}] No provider was selected from pattern or other mechanisms after {1}",
            ResultTypeName<T>(), self->timeTracker.ToString()));

    auto ensuring = EnsureProviderReadyOrUseFallback(self, s);
    Provider result = co_await ensuring;
    // The rules got the provider they named, so no mediation impression was missed and an older
    // report is cleared. If a bidding or cross-promotion candidate was replaced instead, neither
    // branch runs and the older report stays.
    if (result == s->candidate) {
        s->context.SetMissedMediationReport(nullptr);
    } else if (!IsBidding(s->candidate) && !IsCrossPromo(s->candidate)) {
        // Must come before the report is built, because the report takes the reason as it stands
        // at that moment.
        if (auto* house = dynamic_cast<ICrossPromoProvider*>(s->crossPromo.get()); house && house->IsOfflineFill())
            s->context.reason = Reason::OfflineFill;
        // typeid on the dereferenced pointer gives the concrete provider class behind the
        // interface.
        const ::Engine::TypeInfo* candidateType = ::Engine::TypeRegistry::Instance().Of(typeid(*s->candidate));
        s->context.SetMissedMediationReport(
            std::make_shared<Report>(static_cast<float>(::Engine::Time::realtimeSinceStartup()), s->placement,
                                     candidateType, ResultTypeName<T>(), s->context.reason));
    }
    co_return result;
}

template <class T>
typename PatternSelector<T>::Provider PatternSelector<T>::GetFromPattern(Selection& s) {
    // Sets the player that OnFinished will advance. While the loaded record stays the same this is
    // the same object, so its position carries over from one selection to the next.
    parameters->SetCurrentPlayer(parameters->DefaultPatternPlayer());
    const auto player = parameters->CurrentPlayer();
    if (!player) {
        Log::WarningFormat("[PatternSelector:{0}] CurrentPlayer is null", ResultTypeName<T>());
        return GetFallbackForMissingPatternEntry(s, "Default");
    }
    const auto step = player->CurrentStep();
    if (auto provider = GetFromPatternEntry(s, step)) {
        LogSelector("Candidate picked via standard pattern", provider);
        // Set whichever role the entry names. It stands if the candidate is used and is
        // overwritten if a fallback step takes over.
        s.context.reason = Reason::PatternFill;
        return provider;
    }
    return GetFallbackForMissingPatternEntry(
        s, ::Engine::Format("Pattern entry {0} has no available provider (default pattern)", ToString(step)));
}

template <class T>
typename PatternSelector<T>::Provider PatternSelector<T>::GetFallbackForMissingPatternEntry(
    Selection& s, const std::string& reasonText) {
    // For a pattern "b" without a bidder, mediation becomes the candidate and the reason says that
    // the setup was at fault, not the fill. Cross-promotion comes next and bidding last.
    s.context.reason = Reason::MisconfigurationFill;
    const Provider provider = s.mediation ? s.mediation : s.crossPromo ? s.crossPromo : s.bidding;
    LogSelector(reasonText + ", falling back to available provider", provider);
    return provider;
}

// ---- eCPM rule ----

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::ResolveEcpm(Self self, SelectionRef s) {
    self->ConfigureBiddingBidFloor(s->bidding);
    // In immediate mode the thresholds are checked against present readiness. Otherwise the
    // full-screen units decide as the prepares answer, while banners first wait for the providers
    // within the time-out.
    if (!s->immediate) {
        if constexpr (UsesExtendedPrepareTimeoutSelection) {
            auto priority = ResolvePriorityEcpm(self, s);
            co_return co_await priority;
        } else {
            auto all = WaitForAllProvidersReady<T>({s->mediation, s->crossPromo, s->bidding}, s->placement,
                                                   self->TimeoutMs(), s->token);
            co_await all;
        }
    }
    // Order beats price: with a threshold of 5, mediation at 0.006 is taken over a bidder at
    // 0.009, because both pass 0.005.
    if (self->CheckEcpmThreshold(s->mediation)) co_return s->mediation;
    if (self->CheckEcpmThreshold(s->bidding)) co_return s->bidding;
    s->context.reason = Reason::EcpmFill;
    // Returned ready or not; EnsureProviderReadyOrUseFallback deals with one that is not.
    co_return s->crossPromo;
}

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::ResolvePriorityEcpm(Self self,
                                                                                              SelectionRef s) {
    self->ConfigureBiddingBidFloor(s->bidding);
    const auto tasks = StartPrepareTasks({s->mediation, s->bidding, s->crossPromo}, *s, PrepareUntilCancelledTimeoutMs);
    // Judge first, then wait for one more answer and judge again, so a good enough provider is
    // taken without waiting for the rest. Each wait needs at least one unfinished prepare to end,
    // so the loop cannot outlast the list.
    while (true) {
        if (auto provider = self->GetPriorityEcpmProvider(tasks, *s)) co_return provider;
        auto waiting = WaitForAnyPrepareOutcome(tasks);
        const bool stillRunning = co_await waiting;
        // With nothing left to wait for, this last judgement may be null, and
        // SelectProviderInternal then throws.
        if (!stillRunning) co_return self->GetPriorityEcpmProvider(tasks, *s);
    }
}

template <class T>
typename PatternSelector<T>::Provider PatternSelector<T>::GetPriorityEcpmProvider(const PrepareTasks& tasks,
                                                                                  Selection& s) const {
    // Mediation that passes is taken at once, even while the others are still preparing.
    if (CheckEcpmThreshold(s.mediation)) return s.mediation;
    const bool mediationRejected = IsProviderRejectedForPriorityEcpm(tasks, s.mediation);
    // A passing bidder is held back until mediation is rejected. If the bidder passes at 200 ms
    // and mediation is still preparing, the answer is null for now; if mediation then fails at 900
    // ms, the bidder is taken.
    if (CheckEcpmThreshold(s.bidding) && mediationRejected) return s.bidding;
    const bool bothRejected = mediationRejected && IsProviderRejectedForPriorityEcpm(tasks, s.bidding);
    if (bothRejected && IsReadyProvider(s.crossPromo)) {
        s.context.reason = Reason::EcpmFill;
        return s.crossPromo;
    }
    // Past this line both paying providers are rejected and cross-promotion's prepare has ended
    // without making it ready. A provider that is ready but below the threshold is now better than
    // none: at a threshold of 5, mediation at 0.003 is accepted here.
    if (!bothRejected || !IsPrepareResolved(tasks, s.crossPromo)) return nullptr;
    if (IsReadyProvider(s.mediation)) return s.mediation;
    if (IsReadyProvider(s.bidding)) return s.bidding;
    if (IsReadyProvider(s.crossPromo)) {
        s.context.reason = Reason::EcpmFill;
        return s.crossPromo;
    }
    return nullptr;
}

// ---- readiness and fallbacks ----

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::EnsureProviderReadyOrUseFallback(
    Self self, SelectionRef s) {
    // A ready candidate is used as it is, and the reason given when it was named stands.
    if (s->candidate->IsReady()) co_return s->candidate;
    self->LogSelector(std::string("Attempting to prepare selected provider as it was not ready ") +
                          (s->immediate ? "(Show Mode)" : ""),
                      s->candidate);
    if (s->immediate) {
        auto fallback = GetFallbackProvider(self, s);
        co_return co_await fallback;
    }
    if constexpr (UsesExtendedPrepareTimeoutSelection) {
        // All roles are prepared together and taken in order of priority, not of candidacy. If the
        // pattern names cross-promotion and it is not ready, a ready mediation provider is
        // returned straight away.
        auto priority = WaitForPriorityProvider(self, s);
        Provider provider = co_await priority;
        if (!provider)
            self->LogSelector(
                self->Statuses(
                    "Extended-timeout selection failed to produce a ready provider, statuses are "
                    "mediationProvider.IsReady={0} biddingProvider.IsReady={1} crossPromoProvider.IsReady={2}",
                    *s),
                nullptr);
        co_return provider;
    } else {
        // A banner's candidate is tried alone first. The prepares started in GetFallbackProvider
        // get the full time-out again, so a fallback can take longer than one time-out in all.
        auto preparing =
            AdvertisementsExtensions::PrepareOrTimeout<T>(s->candidate, s->placement, self->TimeoutMs(), s->token);
        const bool ready = co_await preparing;
        if (ready) co_return s->candidate;
        self->LogSelector("Selected provider (" + ClassNameOf(s->candidate.get()) +
                              " did not became ready, will try to prepare others and take first ready",
                          s->candidate);
        auto fallback = GetFallbackProvider(self, s);
        co_return co_await fallback;
    }
}

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::WaitForPriorityProvider(Self self,
                                                                                                  SelectionRef s) {
    self->ConfigureBiddingBidFloor(s->bidding);
    const auto tasks = StartPrepareTasks({s->mediation, s->bidding, s->crossPromo}, *s, PrepareUntilCancelledTimeoutMs);
    while (true) {
        // Tested before each wait, so a provider that is ready already is returned without
        // waiting, and the answer that ended the last prepare is still judged.
        if (auto provider = GetPriorityProvider(tasks, *s)) {
            // The candidate keeps the reason it was named with; any other provider counts as a
            // fill.
            if (provider != s->candidate) s->context.reason = self->FillReason();
            co_return provider;
        }
        auto waiting = WaitForAnyPrepareOutcome(tasks);
        const bool stillRunning = co_await waiting;
        if (!stillRunning) co_return nullptr;
    }
}

// A ready bidder waits for mediation's prepare to end, a ready cross-promotion ad for both.
template <class T>
typename PatternSelector<T>::Provider PatternSelector<T>::GetPriorityProvider(const PrepareTasks& tasks,
                                                                              const Selection& s) {
    if (IsReadyProvider(s.mediation)) return s.mediation;
    // An absent mediation provider counts as ended, so the bidder then goes through at once.
    if (IsReadyProvider(s.bidding) && IsPrepareResolved(tasks, s.mediation)) return s.bidding;
    if (IsReadyProvider(s.crossPromo) && IsPrepareResolved(tasks, s.mediation) && IsPrepareResolved(tasks, s.bidding))
        return s.crossPromo;
    return nullptr;
}

template <class T>
::Engine::Task<typename PatternSelector<T>::Provider> PatternSelector<T>::GetFallbackProvider(Self self,
                                                                                              SelectionRef s) {
    // Set before any wait, and it stays even if the candidate itself becomes ready further down.
    s->context.reason = self->FillReason();
    if (s->immediate) co_return self->GetFromReadyNow(*s);

    std::vector<Provider> waitList;
    // Without a bidder allowed to fill, the first prepare to end among the roles ends the wait.
    // Otherwise mediation and bidding are tried first, and cross-promotion is prepared only after
    // both have been passed over.
    if (!self->parameters->UseOpenRtbInNoFill() || !s->bidding) {
        waitList = {s->mediation, s->bidding, s->crossPromo};
    } else {
        std::optional<::Engine::Task<bool>> mediationTask;
        if (s->mediation)
            mediationTask =
                AdvertisementsExtensions::PrepareOrTimeout<T>(s->mediation, s->placement, self->TimeoutMs(), s->token);
        self->ConfigureBiddingBidFloor(s->bidding);
        // Started before mediation is awaited, so that both prepare side by side; started later,
        // the bidder would have had no time when it is checked below. A bidder standing in for
        // mediation shares the one task.
        const ::Engine::Task<bool> biddingTask =
            s->bidding == s->mediation && mediationTask
                ? *mediationTask
                : AdvertisementsExtensions::PrepareOrTimeout<T>(s->bidding, s->placement, self->TimeoutMs(), s->token);
        if (mediationTask) {
            // Mediation gets its whole wait and wins if ready, even over a bidder that answered
            // earlier.
            const bool mediationReady = co_await *mediationTask;
            if (mediationReady) co_return s->mediation;
        }
        // The bidder is not waited for: one still preparing when mediation gives up is passed over
        // here. Success is tested before the result is read, so a failed prepare is never asked
        // for one.
        if (biddingTask.IsCompletedSuccessfully() && biddingTask.GetResult()) co_return s->bidding;
        waitList = {s->crossPromo};
    }
    if (s->candidate->IsReady()) co_return s->candidate;
    auto first = WaitForFirstReady(self, s, waitList);
    co_await first;
    // Asked again because the candidate may have become ready during the wait.
    if (s->candidate->IsReady()) co_return s->candidate;
    self->LogSelector(
        self->Statuses("Still failed with the selected provider, statuses are mediationProvider.IsReady={0} "
                       "biddingProvider.IsReady={1} crossPromoProvider.IsReady={2}",
                       *s),
        nullptr);
    co_return self->GetFromReadyNow(*s);
}

template <class T>
::Engine::Task<> PatternSelector<T>::WaitForFirstReady(Self self, SelectionRef s, std::vector<Provider> providerList) {
    const auto tasks = StartPrepareTasks(std::move(providerList), *s, self->TimeoutMs());
    if (tasks.empty()) co_return;
    std::vector<::Engine::Task<bool>> prepares;
    // Kept in the same order as the tasks, because the index that WhenAny returns is used to find
    // the provider.
    for (const auto& entry : tasks) prepares.push_back(entry.second);
    auto any = ::Engine::Tasks::WhenAny(prepares);
    const std::size_t first = co_await any;

    // Null when mediation is not in the given list, as in the bidding path, where it has already
    // had its wait.
    const auto* mediationTask = s->mediation ? FindTask(tasks, s->mediation) : nullptr;
    // Extra time is given only if cross-promotion ended first, was not the candidate, and
    // mediation is still preparing. The first prepare to end may also be a failed one.
    if (!IsCrossPromo(tasks[first].first) || IsCrossPromo(s->candidate) || !mediationTask ||
        mediationTask->IsCompleted())
        co_return;
    // Mediation usually pays more: give it what is left of the selection's time-out.
    const std::int64_t budget =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(self->TimeoutMs()) - self->timeTracker.Millis());
    // With a time-out of 3000 ms and 2200 ms gone on the stopwatch, mediation gets 800 ms more. At
    // 3100 ms the budget is 0 and the wait is skipped.
    if (budget < 1) co_return;
    self->LogSelector(
        ::Engine::Format("Cross-Promotion ready first, waiting {0}ms for mediation before falling back", budget),
        s->mediation);
    const auto grace = ::Engine::Tasks::WaitRealSeconds(static_cast<double>(budget) / 1000.0, s->token);
    // Ends when mediation answers or the time is up; the caller then looks at readiness again to
    // find out which provider can be used.
    auto either = ::Engine::Tasks::WhenAny(*mediationTask, grace);
    co_await either;
    if (grace.IsCompleted()) (void)grace.Exception();
}

template <class T>
::Engine::Task<bool> PatternSelector<T>::WaitForAnyPrepareOutcome(PrepareTasks tasks) {
    std::vector<::Engine::Task<bool>> pending;
    // Finished prepares must be left out: WhenAny would return at once for them, and the calling
    // loops would spin without waiting.
    for (const auto& entry : tasks)
        if (!entry.second.IsCompleted()) pending.push_back(entry.second);
    if (pending.empty()) co_return false;
    auto any = ::Engine::Tasks::WhenAny(pending);
    co_await any;
    co_return true;
}

template <class T>
typename PatternSelector<T>::Provider PatternSelector<T>::GetFromReadyNow(const Selection& s) const {
    const auto take = [this](const Provider& provider, const char* text) {
        LogSelector(text, provider);
        return provider;
    };
    // Full-screen units go strictly by mediation, bidding, cross-promotion and give the candidate
    // no precedence. Banners put a ready candidate first.
    if constexpr (UsesExtendedPrepareTimeoutSelection) {
        if (IsReadyProvider(s.mediation))
            return take(s.mediation, "Priority fallback selected ready mediation provider");
        if (IsReadyProvider(s.bidding))
            return take(s.bidding, "Priority fallback selected ready Bidding/OpenRTB provider");
        if (IsReadyProvider(s.crossPromo))
            return take(s.crossPromo, "Priority fallback selected ready Cross-Promotion provider");
        return s.crossPromo;
    } else {
        if (IsReadyProvider(s.candidate)) return s.candidate;
        if (IsReadyProvider(s.mediation)) return take(s.mediation, "Falling back to ready mediation provider");
        // With bidding not allowed to fill, a ready cross-promotion ad goes ahead of a ready
        // bidder. The bidder is still taken further down if it is the only one ready.
        if (IsReadyProvider(s.bidding) && parameters->UseOpenRtbInNoFill())
            return take(s.bidding, "Falling back to ready Bidding/OpenRTB provider");
        if (IsReadyProvider(s.crossPromo)) return take(s.crossPromo, "Falling back to ready Cross-Promotion provider");
        if (IsReadyProvider(s.bidding)) return take(s.bidding, "Falling back to ready Bidding/OpenRTB provider");
        // Nothing is ready, so cross-promotion is returned unready; the caller gets a provider
        // here but must not take it as ready.
        return s.crossPromo;
    }
}

// ---- tracking and reports ----

template <class T>
void PatternSelector<T>::AddTrackingParamIfCrossPromo(const Provider& provider, const std::string& text) const {
    auto* house = provider ? dynamic_cast<ICrossPromoProvider*>(provider.get()) : nullptr;
    if (!house) return;
    LogSelector("Adding tracking parameter to Cross-Promotion " + text, provider);
    // A failed tag is logged and goes no further, so the selection still returns its provider.
    try {
        house->AddTrackingParameter(TrackingParam, text);
    } catch (const std::exception& error) {
        LogSelector(::Engine::Format("Exception occured when trying to set tracking param : {0} {1}", text,
                                     std::string(error.what())),
                    provider);
    }
}

template <class T>
void PatternSelector<T>::CheckMissedImpressionReport(const Provider& provider, Reason reason) {
    auto* house = provider ? dynamic_cast<ICrossPromoProvider*>(provider.get()) : nullptr;
    if (!missedMediationReport || !house) return;
    // Recorded at selection time because OnFinished decides by this value, and the provider may
    // answer differently once the ad has been shown.
    missedMediationReport->wasOfflineFillCp = house->IsOfflineFill();
    missedMediationReport->SetCrossPromoSelectionReason(reason);
}

template <class T>
void PatternSelector<T>::OnFinished(const T& result) {
    // A failed show changes nothing: the pattern stays on its entry, and the pending report and
    // the fill reason are kept.
    if (!result.WasSuccess()) return;
    if (parameters) {
        // The player moves before the parameters announce the impression, so listeners see the new
        // position. A looping "mmc" runs through positions 0, 1, 2 and back to 0.
        if (const auto player = parameters->CurrentPlayer()) player->AdvanceStep();
        parameters->OnSuccessfulImpression();
    }
    const ::Engine::TypeInfo* providerType = result.ProviderType();
    // The pattern has already moved by now; without a type only the reporting is skipped.
    if (!providerType) {
        Log::ErrorFormat("[{0}:{1}] Result provider type was null", "PatternSelector", "OnFinished");
        return;
    }
    Log::InfoFormat("[{0}:{1}] Received finished with  {2}", "PatternSelector", "OnFinished", providerType->Name());
    if (!Utility::ReflectionUtility::InheritsOrImplements(providerType, TypeOf<ICrossPromoProvider>())) {
        // Later fallbacks now count as NoFill. A pending report is left alone here and waits for a
        // later selection to clear or replace it.
        firstNonCpFired = true;
        return;
    }
    // A report needs both a cross-promotion provider as the last selection and a mediation
    // candidate that was replaced.
    if (!IsCrossPromo(lastSelectedProvider) || !missedMediationReport) return;
    if (missedMediationReport->wasOfflineFillCp) {
        LogSelector("Not reporting missing impression as it happened in OfflineFill mode", lastSelectedProvider);
    } else {
        // The cast cannot give null, because IsCrossPromo was tested above. This present value
        // goes only into the log; the recorded one made the decision.
        const bool lastOffline = dynamic_cast<ICrossPromoProvider*>(lastSelectedProvider.get())->IsOfflineFill();
        LogSelector(::Engine::Format(
                        "Reporting missed mediation CrossPromo Impression detected, was lastCrossPromo.offline={0} "
                        "missedMediationReport.wasOfflineFillCp={1}",
                        lastOffline ? "True" : "False", missedMediationReport->wasOfflineFillCp ? "True" : "False"),
                    nullptr);
        if (parameters) parameters->ReportSelectedProvider(*missedMediationReport);
    }
    // Dropped whether it was sent or held back, so one missed impression is not reported twice.
    missedMediationReport.reset();
}

}  // namespace Vantorin::Advertisements::Selectors
