/*
 * Turns the configured consent types and views into a merged, sorted list, shows the views that
 * match an ask and stores their answers. AskForConsentAsync checks a request at once and hands
 * copies of the matching views to the static coroutine AskViews; OpenConsentManagementAsync does
 * the same with OpenManagement. Both coroutines end a successful run in ApplyConsentChange, which
 * fills the records that GetConsents and GetConsentStatus read and raises the events. The view
 * list has to be built before an ask can be accepted; deinitialisation empties it but keeps the
 * answers.
 */
#include "sdk/privacy/ConsentService.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/IAdvertisingIdService.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Vantorin::Privacy {

namespace {

constexpr const char* ServiceName = "ConsentService";
constexpr const char* ConfigNodeName = "ConsentConfigNode";
constexpr const char* UnsupportedTypeError = "Unable to ask for consent. Unsupported consent type.";
constexpr const char* InvalidViewTypeError = "Configuration error. Invalid consent type for view.";
constexpr const char* ViewExceptionError = "Exception while showing consent view.";
constexpr const char* MissingConsentsError = "Consent view returned invalid result: consents are missing.";
constexpr const char* SomeViewFailedError = "Error while showing consents in at least one consent view.";
constexpr const char* NoLegalViewError = "Unable to open consent management: legal consent view is not configured.";
constexpr const char* ManagementMissingConsentsError =
    "Legal consent management returned invalid result: consents are missing.";
constexpr const char* ServiceGoneError = "The consent service was destroyed while asking for consent.";

// A success without consents is no answer.
bool HasConsents(const ConsentViewResult& result) { return result.Consents() && !result.Consents()->empty(); }

std::string Describe(const ConsentViewResult& result) {
    if (!HasConsents(result)) return "invalid empty result.";
    if (!result.Error().empty()) return "an error: '" + result.Error() + "'.";
    std::string text;
    // Each consent gets a line of its own: a granted Legal consent for service A begins
    // "type=Legal service=A status=Granted". An empty service identifier is written as "none".
    for (const auto& consent : *result.Consents())
        text += "\ntype=" + ToString(consent.Type()) + " service=" +
                (consent.ServiceIdentifier().empty() ? std::string("none") : consent.ServiceIdentifier()) +
                " status=" + ToString(consent.Status()) + " contextFlags=" + ToString(consent.ContextFlags());
    return text;
}

}  // namespace

// ---- view registry ----

std::shared_ptr<IConsentView> ConsentService::ConsentViewInfo::CreateInstance() const {
    return Utility::ReflectionUtility::CreateInstance<IConsentView>(consentViewType);
}

// The fallback is a static string because the method returns a reference, which would dangle if it
// pointed at a local.
const std::string& ConsentService::ConsentViewInfo::ViewName() const {
    static const std::string none;
    return consentViewType ? consentViewType->Name() : none;
}

// The lowest matching index wins, so a view for Legal and AdvertisingIdentifier gets 1, the place
// of Legal. A mask without any of the three types gets INT_MAX and sorts last.
int ConsentService::PriorityIndex(ConsentType consentTypes) {
    for (std::size_t i = 0; i < ConsentPriority.size(); ++i)
        if (Overlaps(consentTypes, ConsentPriority[i])) return static_cast<int>(i);
    return INT_MAX;
}

ConsentService::ConsentService()
    : consentTypeValues{ConsentType::Legal, ConsentType::AdvertisingIdentifier, ConsentType::AgeCompliance} {}

void ConsentService::InitializeService() {
    const auto config = Core::Config();
    if (config) configNode = config->GetDeserializedPropertyTree<ConsentConfigNode>(ConsentConfigNode::ConfigKey);
    // CreateViewsInfos and AutomaticAskTypes both read through configNode without a null check, so
    // they have to stay behind this return. Leaving here still lets the service come up, with no
    // supported types.
    if (!config || !config->ContainsPropertyTreeKey(ConsentConfigNode::ConfigKey)) {
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", ConfigNodeName, ServiceName);
        return;
    }
    // The view list comes first: the ask tests its types against supportedConsentTypes and would
    // be refused while that is still None.
    CreateViewsInfos();
    AskForConsentAutomatically(weak_from_this(), AutomaticAskTypes()).Forget();
}

// Clearing supportedConsentTypes makes every later ask for a type fail as unsupported. The stored
// consents and the age record stay, so GetConsents still answers from them. An ask already running
// works on its own copy of the views and is not stopped here.
void ConsentService::DeinitializeService() {
    consentViewInfos.clear();
    supportedConsentTypes = ConsentType::None;
    didAskForConsent.clear();
}

// Entries that name the same view are merged into one ConsentViewInfo, so a view configured once
// for Legal and once for AdvertisingIdentifier is shown one time for both.
void ConsentService::CreateViewsInfos() {
    std::map<std::string, ConsentViewInfo> byName;
    // The map iterates by name, so the order of the configuration is kept separately here.
    std::vector<std::string> nameOrder;
    for (const auto& entry : configNode->consentTypeViewConfigurations) {
        if (entry.consentViewTypeName.empty()) {
            Log::InfoFormat("{0} {1} consent type '{2}' has no configured view and will not be supported by '{3}'.",
                            ServiceName, "CreateViewsInfos", ToString(entry.consentType), "AskForConsentAsync");
            continue;
        }
        auto found = byName.find(entry.consentViewTypeName);
        if (found == byName.end()) {
            const auto type = Utility::ReflectionUtility::GetTypeIncludingFormerNames(entry.consentViewTypeName);
            if (!type) {
                Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", ServiceName,
                                 entry.consentViewTypeName, ConfigNodeName);
                // The types of a skipped entry are not added to supportedConsentTypes, unless
                // another entry with a usable view brings them in.
                continue;
            }
            found = byName.emplace(entry.consentViewTypeName, ConsentViewInfo{type, ConsentType::None}).first;
            nameOrder.push_back(entry.consentViewTypeName);
        }
        found->second.consentType = found->second.consentType | entry.consentType;
        supportedConsentTypes = supportedConsentTypes | entry.consentType;
    }
    consentViewInfos.clear();
    for (const auto& name : nameOrder) consentViewInfos.push_back(byName.at(name));
    std::stable_sort(consentViewInfos.begin(), consentViewInfos.end(),
                     [](const ConsentViewInfo& a, const ConsentViewInfo& b) {
                         // The sort is stable, so two views with the same index, such as two for
                         // Legal, run in the order in which the configuration first names them.
                         return PriorityIndex(a.consentType) < PriorityIndex(b.consentType);
                     });

    std::string views;
    for (const auto& info : consentViewInfos)
        views += (views.empty() ? "" : ", ") + ToString(info.consentType) + ":" + info.ViewName();
    Log::Info(std::string(ServiceName) + " CreateViewsInfos supportedConsentTypes=" + ToString(supportedConsentTypes) +
              " views=" + (views.empty() ? std::string("none") : views));
}

ConsentType ConsentService::AutomaticAskTypes() const {
    Log::InfoFormat("{0} {1}", ServiceName, "AskForConsentAutomatically");
    ConsentType toAsk = ConsentType::None;
    bool anyFlagged = false;
    for (const auto& entry : configNode->consentTypeViewConfigurations) {
        if (!entry.askForConsentAutomatically) continue;
        // Set before the view name is checked, so a flagged entry without a view leads to the
        // "automatic ask types 'None'" line below and not to the one saying that nothing is
        // configured.
        anyFlagged = true;
        if (entry.consentViewTypeName.empty())
            Log::InfoFormat("{0} {1} skipping automatic ask for type '{2}' because consent view is not configured.",
                            ServiceName, "AskForConsentAutomatically", ToString(entry.consentType));
        else
            toAsk = toAsk | entry.consentType;
    }
    if (!anyFlagged) {
        Log::InfoFormat("{0} {1} no consent types are configured for automatic ask.", ServiceName,
                        "AskForConsentAutomatically");
        return ConsentType::None;
    }
    Log::InfoFormat("{0} {1} automatic ask types '{2}'.", ServiceName, "AskForConsentAutomatically", ToString(toAsk));
    return toAsk;
}

::Engine::Task<> ConsentService::AskForConsentAutomatically(std::weak_ptr<ConsentService> service,
                                                            ConsentType consentTypes) {
    // Without this return an ask for None would still run through AskViews and end as an empty
    // success.
    if (consentTypes == ConsentType::None) co_return;
    auto self = service.lock();
    if (!self) co_return;
    auto ask = self->AskForConsentAsync(consentTypes);
    // Dropped before the wait, as a strong pointer in this suspended coroutine would keep the
    // service alive until the last view has answered.
    self.reset();
    co_await ask;
}

// ---- queries ----

bool ConsentService::IsConfigured(ConsentType consentType) const {
    if (!configNode) return false;
    return std::any_of(configNode->consentTypeViewConfigurations.begin(),
                       configNode->consentTypeViewConfigurations.end(),
                       [consentType](const ConsentTypeViewConfiguration& entry) {
                           // The comparison is for equality, not overlap: an entry for Legal and
                           // AgeCompliance together does not make either of them configured here.
                           return entry.consentType == consentType && !entry.consentViewTypeName.empty();
                       });
}

// Takes exactly one type. Legal gives one record per stored service, sorted by service identifier,
// and an empty list before the first answer; the other two types give exactly one record, which
// AskForConsentAsync relies on.
std::vector<Consent> ConsentService::GetConsents(ConsentType consentType) const {
    switch (consentType) {
        case ConsentType::Legal: {
            std::vector<Consent> legal;
            for (const auto& [serviceId, consent] : consents) legal.push_back(consent);
            return legal;
        }
        case ConsentType::AgeCompliance:
            if (!IsConfigured(ConsentType::AgeCompliance))
                return {Consent(ConsentType::AgeCompliance, ConsentStatus::Unavailable)};
            return {ageComplianceConsent};
        case ConsentType::AdvertisingIdentifier: {
            if (!IsConfigured(ConsentType::AdvertisingIdentifier))
                return {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unavailable)};
            // An age denial is tested before the advertising id service is consulted, so it
            // outweighs even a cached Granted.
            if (ageComplianceConsent.Status() == ConsentStatus::Denied)
                return {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied)};
            const auto advertisingId = Core::GetService<AdvertisingId::IAdvertisingIdService>();
            return {Consent(ConsentType::AdvertisingIdentifier,
                            advertisingId ? advertisingId->GetCachedConsentStatus() : ConsentStatus::Unknown)};
        }
        default:
            Log::WarningFormat("{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
                               ServiceName, "GetConsents", "consentType");
            return {};
    }
}

ConsentStatus ConsentService::GetConsentStatus(const std::string& serviceId) const {
    const auto found = consents.find(serviceId);
    return found == consents.end() ? ConsentStatus::Unknown : found->second.Status();
}

// True when every known type in the mask has been asked. With Legal asked and AgeCompliance not,
// Legal alone gives true and both together give false.
bool ConsentService::DidAskForConsent(ConsentType consentTypes) const {
    bool anyKnown = false;
    for (const ConsentType type : ConsentPriority) {
        if (!Contains(consentTypes, type)) continue;
        anyKnown = true;
        const auto flag = didAskForConsent.find(type);
        if (flag == didAskForConsent.end() || !flag->second) return false;
    }
    // A mask without any known type, such as None, ends here as false instead of counting as fully
    // asked.
    return anyKnown;
}

// ---- asking ----

::Engine::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType consentTypes) {
    // The list has one element whether or not age is configured, so front() is valid. The copy is
    // the age status that views are told until an age view in this ask answers.
    const Consent ageRecord = GetConsents(ConsentType::AgeCompliance).front();
    // One unsupported type refuses the whole request: asking for Legal and AgeCompliance with only
    // Legal supported shows no view at all. None passes this test, matches no view and succeeds
    // with an empty list.
    if (const ConsentType unsupported = consentTypes & ~supportedConsentTypes; unsupported != ConsentType::None) {
        Log::ErrorFormat(
            "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. Configure consent "
            "views for missing "
            "types in '{4}'.",
            std::vector<FormatArg>{ServiceName, "AskForConsentAsync", ToString(unsupported),
                                   ToString(supportedConsentTypes), ConfigNodeName});
        askForConsentFailed_.Raise(UnsupportedTypeError);
        return ::Engine::Tasks::FromResult(ConsentViewResult(std::string(UnsupportedTypeError)));
    }
    std::vector<ConsentViewInfo> views;
    // Overlap is enough, so a view that serves Legal and AdvertisingIdentifier is shown even when
    // only Legal was asked, and it is then handled for both of its types.
    for (const auto& info : consentViewInfos)
        if (Overlaps(info.consentType, consentTypes)) views.push_back(info);
    // The views go along as copies because consentViewInfos may be cleared while the coroutine
    // waits.
    return AskViews(weak_from_this(), std::move(views), consentTypes, ageRecord);
}

::Engine::Task<ConsentViewResult> ConsentService::AskViews(std::weak_ptr<ConsentService> service,
                                                           std::vector<ConsentViewInfo> views, ConsentType consentTypes,
                                                           Consent ageComplianceRecord) {
    std::vector<Consent> collected;
    ConsentViewResult::ErrorMap errors;
    for (const auto& info : views) {
        auto self = service.lock();
        if (!self) co_return ConsentViewResult(std::string(ServiceGoneError));
        const std::string viewName = info.ViewName();
        Log::InfoFormat("{0} {1} for type {2} using view {3}.", ServiceName, "AskForConsentAsync",
                        ToString(info.consentType), viewName);
        const auto view = info.CreateInstance();
        // The view has to support every type it is configured for, not just the ones asked now. A
        // view configured for Legal and AdvertisingIdentifier that supports Legal alone is turned
        // down.
        if (!view || !Contains(view->SupportedConsentTypes(), info.consentType)) {
            if (!view)
                Log::ErrorFormat(
                    "{0} {1} '{2}' is not a consent view. Asking for consent type '{3}' failed. Fix configuration in "
                    "'{4}'.",
                    std::vector<FormatArg>{ServiceName, "AskForConsentAsync", viewName, ToString(consentTypes),
                                           ConfigNodeName});
            else
                Log::ErrorFormat(
                    "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' failed. Fix "
                    "configuration in '{5}'.",
                    std::vector<FormatArg>{ServiceName, "AskForConsentAsync", viewName,
                                           ToString(consentTypes & info.consentType & ~view->SupportedConsentTypes()),
                                           ToString(consentTypes), ConfigNodeName});
            self->askForConsentFailed_.Raise(InvalidViewTypeError);
            // Unlike a view that fails while showing, a configuration error ends the whole ask.
            // Consents already collected from earlier views are dropped with it and never reach
            // ApplyConsentChange.
            co_return ConsentViewResult(std::string(InvalidViewTypeError));
        }
        const ConsentStatus ageStatus = ageComplianceRecord.Status();
        // Denied means under child protection and Granted means not. With Unknown or Unavailable
        // the view is not told anything, and a view that itself asks for age is skipped because
        // its answer is what decides this.
        if (!Overlaps(info.consentType, ConsentType::AgeCompliance) &&
            (ageStatus == ConsentStatus::Granted || ageStatus == ConsentStatus::Denied)) {
            const bool underChildProtection = ageStatus == ConsentStatus::Denied;
            Log::InfoFormat(
                "{0} {1}::{2} type={3} userUnderChildProtection={4} ageComplianceStatus={5} contextFlags={6}",
                std::vector<FormatArg>{ServiceName, "AskForConsentAsync", "SetUserUnderChildProtection",
                                       ToString(info.consentType), underChildProtection, ToString(ageStatus),
                                       ToString(ageComplianceRecord.ContextFlags())});
            view->SetUserUnderChildProtection(underChildProtection);
        }
        self.reset();  // not kept alive by a view that waits for the platform

        std::optional<ConsentViewResult> shown;
        std::exception_ptr failure;
        // Covers an exception thrown by Show() itself as well as one that arrives through the
        // awaited task. It is kept in failure and handled after the service has been locked again,
        // since reporting it needs the service.
        try {
            auto showing = view->Show();
            shown = co_await showing;
        } catch (...) {
            failure = std::current_exception();
        }
        // The service may have gone during the wait, so it has to be locked anew before its events
        // or records are touched.
        self = service.lock();
        if (!self) co_return ConsentViewResult(std::string(ServiceGoneError));
        if (failure) {
            Log::ErrorFormat("{0} {1}::{2} {3} view={4} exception={5}",
                             std::vector<FormatArg>{ServiceName, "AskForConsentAsync", "Show", ViewExceptionError,
                                                    viewName, ::Engine::MessageOf(failure, "unknown exception")});
            self->askForConsentFailed_.Raise(ViewExceptionError);
            // Errors are keyed by the view's whole type mask, not by single type. The types are
            // not marked as asked, and the loop goes on with the next view.
            errors[info.consentType] = ViewExceptionError;
            continue;
        }
        const ConsentViewResult& result = *shown;
        Log::Info(std::string(ServiceName) + " AskForConsentAsync for type " + ToString(info.consentType) +
                  " using view " + viewName + ". Result is " + Describe(result));
        // An error message outranks any consents in the same result, which are then not collected.
        // The types still count as asked, in contrast to an exception or an empty answer.
        if (!result.Error().empty()) {
            self->MarkAsked(info.consentType);
            self->askForConsentFailed_.Raise(result.Error());
            errors[info.consentType] = result.Error();
        } else if (!HasConsents(result)) {
            Log::ErrorFormat("{0} {1}::{2} {3} view={4}", ServiceName, "AskForConsentAsync", "Show",
                             MissingConsentsError, viewName);
            self->askForConsentFailed_.Raise(MissingConsentsError);
            errors[info.consentType] = MissingConsentsError;
        } else {
            if (Overlaps(info.consentType, ConsentType::AgeCompliance)) {
                const auto& returned = *result.Consents();
                const auto age = std::find_if(returned.begin(), returned.end(),
                                              [](const Consent& c) { return c.Type() == ConsentType::AgeCompliance; });
                // Later views in this loop need the new age status now, while ageComplianceConsent
                // changes only at the end. An answer without an age consent turns the record into
                // Unknown, so those views are not told anything; a failed age view leaves the
                // earlier record in place.
                ageComplianceRecord =
                    age != returned.end() ? *age : Consent(ConsentType::AgeCompliance, ConsentStatus::Unknown);
            }
            collected.insert(collected.end(), result.Consents()->begin(), result.Consents()->end());
        }
    }
    const auto self = service.lock();
    if (!self) co_return ConsentViewResult(std::string(ServiceGoneError));
    // Has to run before collected is moved into the result below. After partial failures it still
    // applies what the other views returned.
    self->ApplyConsentChange(collected);
    if (errors.empty()) co_return ConsentViewResult(std::move(collected));
    co_return ConsentViewResult(std::move(collected), std::string(SomeViewFailedError), std::move(errors));
}

::Engine::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    // Needs a view for Legal and nothing else; one configured for Legal together with another type
    // is not found.
    const auto view = std::find_if(consentViewInfos.begin(), consentViewInfos.end(),
                                   [](const ConsentViewInfo& info) { return info.consentType == ConsentType::Legal; });
    if (view == consentViewInfos.end()) {
        Log::ErrorFormat("{0} {1} {2} supportedConsentTypes={3}", ServiceName, "OpenConsentManagementAsync",
                         NoLegalViewError, ToString(supportedConsentTypes));
        // The error goes back to the caller alone. Neither this method nor OpenManagement raises
        // askForConsentFailed_.
        return ::Engine::Tasks::FromResult(ConsentViewResult(std::string(NoLegalViewError)));
    }
    Log::InfoFormat("{0} {1} opening Legal consent management using view {2}.", ServiceName,
                    "OpenConsentManagementAsync", view->ViewName());
    return OpenManagement(weak_from_this(), *view);
}

::Engine::Task<ConsentViewResult> ConsentService::OpenManagement(std::weak_ptr<ConsentService> service,
                                                                 ConsentViewInfo info) {
    const std::string viewName = info.ViewName();
    const auto view = info.CreateInstance();
    if (!view) {
        Log::ErrorFormat("{0} {1} '{2}' is not a consent view. Fix configuration in '{3}'.", ServiceName,
                         "OpenConsentManagementAsync", viewName, ConfigNodeName);
        co_return ConsentViewResult(std::string(InvalidViewTypeError));
    }
    auto showing = view->ShowLegalConsentManagement();
    ConsentViewResult result = co_await showing;
    Log::Info(std::string(ServiceName) + " OpenConsentManagementAsync Legal consent management result is " +
              Describe(result));
    // A failed or empty answer returns before ApplyConsentChange, so stored consents and the asked
    // flags stay as they were.
    if (!result.Error().empty()) {
        Log::ErrorFormat("{0} {1} Legal consent management failed. view={2} error={3}", ServiceName,
                         "OpenConsentManagementAsync", viewName, result.Error());
        co_return result;
    }
    if (!HasConsents(result)) {
        Log::ErrorFormat("{0} {1}::{2} {3} view={4}", ServiceName, "OpenConsentManagementAsync",
                         "ShowLegalConsentManagement", ManagementMissingConsentsError, viewName);
        co_return ConsentViewResult(std::string(ManagementMissingConsentsError));
    }
    const auto self = service.lock();
    if (!self) co_return ConsentViewResult(std::string(ServiceGoneError));
    self->ApplyConsentChange(*result.Consents());
    co_return result;
}

// ---- applying ----

void ConsentService::MarkAsked(ConsentType consentTypes) {
    // Splits a mask into single types, since DidAskForConsent looks the flags up one type at a
    // time.
    for (const ConsentType type : consentTypeValues)
        if (Contains(consentTypes, type)) didAskForConsent[type] = true;
}

// Stores the consents in the order given, raising a status event along the way, and ends with one
// ConsentChanged per type. Nothing is compared with the earlier value, so the same answer given
// twice raises the same events twice.
void ConsentService::ApplyConsentChange(const std::vector<Consent>& appliedConsents) {
    std::vector<ConsentType> changedTypes;
    for (const auto& consent : appliedConsents) {
        // Keeps first-seen order without duplicates: Legal A, Legal B and one
        // AdvertisingIdentifier consent give two entries, Legal and then AdvertisingIdentifier.
        if (std::find(changedTypes.begin(), changedTypes.end(), consent.Type()) == changedTypes.end()) {
            changedTypes.push_back(consent.Type());
            MarkAsked(consent.Type());
        }
        if (consent.Type() == ConsentType::AgeCompliance) {
            ageComplianceConsent = consent;
            Log::InfoFormat("{0} {1} updated AgeCompliance consent. status={2} contextFlags={3}", ServiceName,
                            "ApplyConsentChange", ToString(consent.Status()), ToString(consent.ContextFlags()));
            // Age has a single record outside the consents map and raises no status event, but its
            // type is already in changedTypes and so is still announced below.
            continue;
        }
        // A consent without a service identifier has no key to be stored under, yet its status
        // event is raised with the empty identifier. A later consent for the same service replaces
        // the earlier one.
        if (!consent.ServiceIdentifier().empty()) consents.insert_or_assign(consent.ServiceIdentifier(), consent);
        consentStatusChanged_.Raise(consent.Type(), consent.ServiceIdentifier(), consent.Status());
    }
    // Runs after the loop, so a ConsentChanged handler that queries the service sees the complete
    // answer and not a part of it.
    for (const ConsentType type : changedTypes) consentChanged_.Raise(type);
}

}  // namespace Vantorin::Privacy
