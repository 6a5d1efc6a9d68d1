#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/CoreServiceContracts.h"

#include <cstdint>

namespace Vantorin::Privacy {

// Flags: one question per type; a combination asks about each.
enum class ConsentType : std::int32_t { None = 0, Legal = 1 };

// The consent service as the SDK's other services use it.
class IConsentService : public virtual ICoreService {
public:
    // True when the question of every type in the flags was answered (not whether it was granted);
    // false for None.
    virtual bool DidAskForConsent(ConsentType consentType) const = 0;
    // Raised once per single type whose consents changed after an answer.
    virtual ::Engine::Event<ConsentType>& ConsentChanged() = 0;
};

}  // namespace Vantorin::Privacy
