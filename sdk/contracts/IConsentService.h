#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Privacy {

// Flags. Asking accepts combinations; reading consents takes exactly one of the three types.
enum class ConsentType : std::int32_t {
    None = 0,
    // Data processing per service, one template of the consent-management platform per service.
    Legal = 1,
    AdvertisingIdentifier = 2,
    // Whether the user is old enough for data collection where they live.
    AgeCompliance = 4,
    All = 7,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) {
    return static_cast<ConsentType>(~static_cast<std::int32_t>(a) & static_cast<std::int32_t>(ConsentType::All));
}
// Every type of `types` is in `set`.
constexpr bool Contains(ConsentType set, ConsentType types) { return (set & types) == types; }
// Some type of `types` is in `set`.
constexpr bool Overlaps(ConsentType set, ConsentType types) { return (set & types) != ConsentType::None; }

enum class ConsentStatus : std::int32_t {
    // Never asked, or the ask failed.
    Unknown = 0,
    Granted = 1,
    Denied = 2,
    // No view serves the type in this build, so it is never asked.
    Unavailable = 3,
};

enum class ConsentContextFlags : std::int32_t {
    None = 0,
    // An age denial from an answer that was neither a grant nor a denial, where such answers count as
    // under age; a consumer may treat it more mildly than a strict denial.
    NoStrictAgeSignal = 1,
};

// Member names, as log lines write them; a combination is its names in ascending order joined by
// ", " ("Legal, AgeCompliance"), a value without members its number.
std::string ToString(ConsentType type);
std::string ToString(ConsentStatus status);
std::string ToString(ConsentContextFlags flags);

// One decision, copied by value.
class Consent {
public:
    Consent(ConsentType type, std::string serviceIdentifier, ConsentStatus status,
            ConsentContextFlags contextFlags = ConsentContextFlags::None)
        : type_(type), serviceIdentifier_(std::move(serviceIdentifier)), status_(status), contextFlags_(contextFlags) {}
    Consent(ConsentType type, ConsentStatus status, ConsentContextFlags contextFlags = ConsentContextFlags::None)
        : Consent(type, std::string(), status, contextFlags) {}

    ConsentType Type() const { return type_; }
    // For Legal the platform's template id of the service; empty for the other types.
    const std::string& ServiceIdentifier() const { return serviceIdentifier_; }
    ConsentStatus Status() const { return status_; }
    ConsentContextFlags ContextFlags() const { return contextFlags_; }

private:
    ConsentType type_;
    std::string serviceIdentifier_;
    ConsentStatus status_;
    ConsentContextFlags contextFlags_;
};

// What a consent view or an ask returns. Successful when Error is empty; a success without consents
// is an invalid result.
class ConsentViewResult {
public:
    using ErrorMap = std::map<ConsentType, std::string>;

    explicit ConsentViewResult(std::vector<Consent> consents) : consents_(std::move(consents)) {}
    ConsentViewResult(std::vector<Consent> consents, std::string error, ErrorMap consentErrors)
        : error(std::move(error)), consentErrors_(std::move(consentErrors)), consents_(std::move(consents)) {}
    explicit ConsentViewResult(Consent consent) : consents_(std::vector<Consent>{std::move(consent)}) {}
    explicit ConsentViewResult(std::string error) : error(std::move(error)) {}

    const std::string& Error() const { return error; }
    // For a combined ask: each failing view's text under the types configured for it.
    const std::optional<ErrorMap>& ConsentErrors() const { return consentErrors_; }
    // Absent when the whole operation failed.
    const std::optional<std::vector<Consent>>& Consents() const { return consents_; }
    bool IsSuccessful() const { return error.empty(); }

private:
    std::string error;
    std::optional<ErrorMap> consentErrors_;
    std::optional<std::vector<Consent>> consents_;
};

// The user's consent as every data-collecting service and the game's settings see it. Main thread:
// members are called, events raised and results completed there.
class IConsentService : public virtual ICoreService {
public:
    // Once per type whose records were just applied, after all status events of that application.
    virtual ::Engine::Event<ConsentType>& ConsentChanged() = 0;
    // For every applied Legal or AdvertisingIdentifier consent, changed or not; the service id is
    // empty for the advertising identifier.
    virtual ::Engine::Event<ConsentType, std::string, ConsentStatus>& ConsentStatusChanged() = 0;
    // Once per failing view while asking, and once when the asked types are not all supported.
    virtual ::Engine::Event<std::string>& AskForConsentFailed() = 0;

    // The current consents of exactly one type; any other value gives none and a warning.
    virtual std::vector<Consent> GetConsents(ConsentType consentType) const = 0;
    // The Legal consent of that service id (ordinal match); Unknown when there is none.
    virtual ConsentStatus GetConsentStatus(const std::string& serviceId) const = 0;
    // True when every type in the flags has been asked (not whether it was granted); false for None.
    virtual bool DidAskForConsent(ConsentType consentTypes) const = 0;
    // Runs the views of the types one after another and applies what they return.
    virtual ::Engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentTypes) = 0;
    // Opens the legal consent-management screen and applies the Legal consents it returns.
    virtual ::Engine::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

// One way of asking: the service makes a new instance for every ask and every management request.
class IConsentView {
public:
    virtual ~IConsentView() = default;
    // Must include every type configured for the view.
    virtual ConsentType SupportedConsentTypes() const = 0;
    // Called on a fresh view before Show, for views that do not decide age compliance, once that is known.
    virtual void SetUserUnderChildProtection(bool isUnderChildProtection) = 0;
    // On success Consents holds the view's consents; on failure Error is set.
    virtual ::Engine::Task<ConsentViewResult> Show() = 0;
    // Only the legal view supports it.
    virtual ::Engine::Task<ConsentViewResult> ShowLegalConsentManagement() = 0;
};

// A service that derives one consent flag of its own from the consent records.
class IConsentConsumer {
public:
    virtual ~IConsentConsumer() = default;
    virtual bool HasConsent() const = 0;
    // True once the flag has been decided.
    virtual bool HasAskedForConsent() const = 0;
    // With the new flag, when first decided or changed.
    virtual ::Engine::Event<bool>& HasConsentChanged() = 0;
};

}  // namespace Vantorin::Privacy
