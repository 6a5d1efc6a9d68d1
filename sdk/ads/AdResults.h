#pragma once

#include <string>

namespace Vantorin::Advertisements {

// What a fullscreen or banner ad unit reports when an ad ends.
class IAdResult {
public:
    virtual ~IAdResult() = default;
    virtual bool WasSuccess() const = 0;
    virtual const std::string& ErrorDescription() const = 0;
    virtual const std::string& Placement() const = 0;
    virtual bool WasClicked() const = 0;
};

class IInterstitialAdResult : public virtual IAdResult {};

class IRewardedAdResult : public virtual IAdResult {
public:
    virtual bool WasRewarded() const = 0;
};

// The common implementation of the results.
class AdResultBase : public virtual IAdResult {
public:
    explicit AdResultBase(std::string placement) : placement(std::move(placement)) {}

    bool WasSuccess() const override { return wasSuccess; }
    const std::string& ErrorDescription() const override { return errorDescription; }
    const std::string& Placement() const override { return placement; }
    bool WasClicked() const override { return wasClicked; }

    bool wasSuccess = false;
    bool wasClicked = false;
    std::string errorDescription;

private:
    std::string placement;
};

class InterstitialAdResult final : public AdResultBase, public IInterstitialAdResult {
public:
    using AdResultBase::AdResultBase;
};

class RewardedAdResult final : public AdResultBase, public IRewardedAdResult {
public:
    using AdResultBase::AdResultBase;
    bool WasRewarded() const override { return wasRewarded; }

    bool wasRewarded = false;
};

}  // namespace Vantorin::Advertisements
