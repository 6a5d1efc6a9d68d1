/*
 * Builds the one-line log text of an ad result, with a separate form for rewarded results.
 */
#include "sdk/ads/AdResults.h"

#include "platform/runtime/Format.h"

namespace Vantorin::Advertisements {

std::string AdResultBase::ProviderTypeName() const { return providerType ? providerType->Name() : "null"; }

std::string AdResultBase::ToString() const {
    // With no error the last slot is filled with an empty string. The rewarded form below prints
    // WasRewarded and leaves the error out.
    const std::string error = errorDescription_.empty() ? "" : "Error: " + errorDescription_;
    return ::Engine::Format("Result: WasSuccess: {1} Type: {0} Provider: {2} {3} ", TypeName(), wasSuccess_,
                            ProviderTypeName(), error);
}

std::string RewardedAdResult::ToString() const {
    return ::Engine::Format("Result: WasSuccess: {1} WasRewarded: {2} Type: {0} Provider: {3}  ", TypeName(),
                            WasSuccess(), wasRewarded_, ProviderTypeName());
}

}  // namespace Vantorin::Advertisements
